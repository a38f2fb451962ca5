/*
 * Answers message dialogs on a console. Each message is printed with its type caption, and the
 * answer comes from the --yes/--no policy, from a typed reply when the policy is Ask and stdin is
 * a terminal, or from the default button. The caption of the chosen button is echoed after the
 * message.
 */
#include "cli/consolemessagedialog.h"

#include <QList>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace {

// The buttons in the order they are shown.
QList<int> buttonsOf(int buttons)
{
    // Each set bit below MessageButton::Count becomes a single-bit mask, lowest bit first: buttons
    // 0b101 give [1, 4].
    QList<int> list;
    for (int bit = 0; bit < MessageButton::Count; ++bit)
        if (buttons & (1 << bit))
            list.append(1 << bit);
    return list;
}

QString plainCaption(int bit)
{
    return TasMessageDialog::ButtonCaption(bit).remove(QLatin1Char('&'));
}

} // namespace

TasConsoleMessageDialog::TasConsoleMessageDialog(Policy policy)
    : m_policy(policy)
    , m_out(stdout)
{
}

int TasConsoleMessageDialog::AnswerFor(Policy policy, int buttons, int defaultButton)
{
    const QList<int> shown = buttonsOf(buttons);
    if (shown.isEmpty())
        return MessageResult::OK;
    // Returns the result of the first preferred button that is offered, or else of the lowest-bit
    // button offered.
    auto pick = [&](std::initializer_list<int> preferred) {
        for (int bit : preferred)
            if (buttons & bit)
                return TasMessageDialog::ButtonResult(bit);
        return TasMessageDialog::ButtonResult(shown.first());
    };
    switch (policy) {
    case Policy::Yes:
        return pick({MessageButton::Yes, MessageButton::OK, MessageButton::Retry});
    case Policy::No:
        return pick({MessageButton::No, MessageButton::Cancel, MessageButton::OK});
    default:
        // Ask, as used without a terminal: the default button if it is offered, otherwise the
        // lowest-bit button.
        if (defaultButton != 0 && (buttons & defaultButton))
            return TasMessageDialog::ButtonResult(defaultButton);
        return TasMessageDialog::ButtonResult(shown.first());
    }
}

int TasConsoleMessageDialog::askTerminal(int buttons, int defaultButton)
{
    const QList<int> shown = buttonsOf(buttons);
    // Prompts at most five times; end of input stops asking early.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_out << "  answer (";
        for (qsizetype i = 0; i < shown.size(); ++i)
            m_out << (i ? "/" : "") << plainCaption(shown[i]);
        m_out << ")? " << Qt::flush;
        char line[256];
        if (!std::fgets(line, sizeof line, stdin))
            break;
        const QString answer = QString::fromLocal8Bit(line).trimmed();
        // An empty reply takes the default button; without a default the prompt is simply
        // repeated.
        if (answer.isEmpty() && defaultButton != 0 && (buttons & defaultButton))
            return TasMessageDialog::ButtonResult(defaultButton);
        // A reply picks the first button, in shown order, whose caption it begins
        // case-insensitively, so a single letter is enough when it is unambiguous.
        for (int bit : shown)
            if (plainCaption(bit).startsWith(answer, Qt::CaseInsensitive) && !answer.isEmpty())
                return TasMessageDialog::ButtonResult(bit);
    }
    // After five unmatched replies or at end of input, the answer is the one Ask gives without a
    // terminal.
    return AnswerFor(Policy::Ask, buttons, defaultButton);
}

int TasConsoleMessageDialog::ShowMessageDialog(const QString& text, int type, int buttons, int defaultButton)
{
    const QString caption = TasMessageDialog::TypeCaption(type);
    m_out << (caption.isEmpty() ? QStringLiteral("Message") : caption) << ": " << text << Qt::endl;
    const QList<int> shown = buttonsOf(buttons);
    int result = 0;
    // With at most one button there is nothing to choose, so no question is asked even under Ask.
    if (shown.size() <= 1)
        result = AnswerFor(Policy::Ask, buttons, defaultButton);
    else if (m_policy == Policy::Ask && isatty(STDIN_FILENO))
        result = askTerminal(buttons, defaultButton);
    else
        result = AnswerFor(m_policy, buttons, defaultButton);
    // Echoes the caption whose result equals the answer; when none does, as for the OK given to an
    // empty set, nothing is echoed.
    for (int bit : shown)
        if (TasMessageDialog::ButtonResult(bit) == result) {
            m_out << "  -> " << plainCaption(bit) << Qt::endl;
            break;
        }
    return result;
}

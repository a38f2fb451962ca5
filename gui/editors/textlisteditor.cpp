/*
 * Builds the "Combination Editor" dialog: one plain-text memo beside a column of command buttons,
 * each wired to a member that rewrites the whole memo. Every command makes the same round trip.
 * Text() is split into lines by TasTextList::LinesOf, a TasTextList function transforms the lines,
 * TextOf joins them back, and SetText replaces the memo. Questions and file errors go to the
 * shared message dialog, and the file is chosen through m_askFile. Edit loads the text, shows the
 * dialog modally and returns the memo only when the dialog was accepted.
 */
#include "gui/editors/textlisteditor.h"

#include "editors/textlist.h"
#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"
#include "ui/messagedialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTextListEditor::TTextListEditor(TasMessageDialog& messages, std::function<QString()> symbolFolder, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_symbolFolder(std::move(symbolFolder))
{
    setObjectName(QStringLiteral("TextListEditor"));
    setWindowTitle(QStringLiteral("Combination Editor"));
    setFont(ProgramFont::Standard());
    // Default file asker. SetFileAsker can replace it, so readChosen always asks through m_askFile
    // and never calls QFileDialog itself.
    m_askFile = [](QWidget* owner, const QString& title, const QString& folder) {
        return QFileDialog::getOpenFileName(owner, title, folder);
    };
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("Memo_List"));
    // No wrapping keeps one list entry on one visible line, so what the user sees matches what
    // LinesOf splits.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // List lines never hold a tab: Tab leaves the list for the buttons.
    m_memo->setTabChangesFocus(true);

    // One row per side button: its object name, its caption with the & shortcut, and the member
    // run on click. The array order is the top-to-bottom order on screen.
    struct Command {
        const char* name;
        const char* text;
        void (TTextListEditor::*run)();
    };
    const Command commands[] = {
        {"Button_ImportSymbols", "&Import Symbols", &TTextListEditor::ImportSymbols},
        {"Button_AppendSymbols", "A&ppend Symbols", &TTextListEditor::AppendSymbols},
        {"Button_SortAsString", "Sort As &String", &TTextListEditor::SortAsString},
        {"Button_SortAsNumber", "Sort As &Number", &TTextListEditor::SortAsNumber},
        {"Button_StripBlankLines", "Strip &Blank Lines", &TTextListEditor::StripBlankLines},
        {"Button_ClearAll", "&Clear All", &TTextListEditor::ClearAll},
    };
    auto* side = new QVBoxLayout;
    for (const Command& c : commands) {
        auto* button = new QPushButton(QString::fromLatin1(c.text));
        button->setObjectName(QString::fromLatin1(c.name));
        // Not auto-default, so a command button that had focus does not take over the Enter key
        // from the OK/Cancel box.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, c.run);
        side->addWidget(button);
    }
    side->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Button_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Button_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_memo, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    resize(380, 380);
}

void TTextListEditor::SetText(const QString& text)
{
    m_memo->setPlainText(text);
}

QString TTextListEditor::Text() const
{
    return m_memo->toPlainText();
}

std::optional<QString> TTextListEditor::Edit(QWidget* owner, const QString& text)
{
    SetText(text);
    // Size and position are set before exec, because exec blocks until the dialog closes.
    TasWindowSizeAdjuster::ScaleWindow(this, true);
    move(PlaceDialog(owner, this));
    m_memo->setFocus();
    // Cancel, Escape and closing the window all give nullopt, so the caller keeps its own text
    // untouched.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Text();
}

// Only an explicit No declines. Any other result of the message dialog counts as agreement.
bool TTextListEditor::ask(const QString& question)
{
    return m_messages.ShowMessageDialog(question, MessageType::Confirmation, MessageButton::YesNo)
           != MessageResult::No;
}

void TTextListEditor::ClearAll()
{
    // An empty memo returns at once: there is nothing to erase, so no question is asked.
    if (Text().isEmpty() || !ask(QStringLiteral("Erase all entries?")))
        return;
    m_memo->clear();
}

void TTextListEditor::SortAsString()
{
    if (Text().isEmpty() || !ask(QStringLiteral("Sort all entries?")))
        return;
    // The dialog's own locale is handed to the sort. Sorting a list that is not empty asks first,
    // like Clear All.
    SetText(TasTextList::TextOf(TasTextList::SortAsString(TasTextList::LinesOf(Text()), locale())));
}

void TTextListEditor::SortAsNumber()
{
    if (Text().isEmpty() || !ask(QStringLiteral("Sort all entries?")))
        return;
    SetText(TasTextList::TextOf(TasTextList::SortAsNumber(TasTextList::LinesOf(Text()), locale())));
}

void TTextListEditor::StripBlankLines()
{
    // Asks nothing, unlike the sorts and Clear All, and runs even on an empty memo.
    SetText(TasTextList::TextOf(TasTextList::StripBlankLines(TasTextList::LinesOf(Text()))));
}

bool TTextListEditor::readChosen(const QString& title, QStringList& lines)
{
    // The dialog starts in the symbol folder when a folder provider was given. Otherwise it gets
    // an empty folder string.
    const QString path = m_askFile(this, title, m_symbolFolder ? m_symbolFolder() : QString());
    // An empty path means the user cancelled. Nothing is reported and the caller leaves the memo
    // as it was.
    if (path.isEmpty())
        return false;
    QString error;
    if (!TasTextList::ReadSymbolFile(path, lines, &error)) {
        // The reader's own error text is shown. Callers return on false, so nothing read into
        // lines is used.
        m_messages.ShowMessageDialog(error, MessageType::Warning, MessageButton::OK);
        return false;
    }
    return true;
}

void TTextListEditor::ImportSymbols()
{
    // An empty list has nothing to lose: no question, straight to the file.
    if (!Text().isEmpty() && !ask(QStringLiteral("Erase all entries?")))
        return;
    QStringList lines;
    if (!readChosen(QStringLiteral("Import Symbol List"), lines))
        return;
    SetText(TasTextList::TextOf(lines));
}

void TTextListEditor::AppendSymbols()
{
    // Asked before any file is chosen. Yes appends only unique symbols, No appends every line, and
    // Cancel stops with nothing asked or read.
    const int answer = m_messages.ShowMessageDialog(QStringLiteral("Append unique symbols only?"),
                                                    MessageType::Confirmation, MessageButton::YesNoCancel);
    if (answer == MessageResult::Cancel)
        return;
    QStringList lines;
    if (!readChosen(QStringLiteral("Append Symbol List"), lines))
        return;
    // The answer == Yes flag is what turns on the unique-only append.
    SetText(TasTextList::TextOf(
        TasTextList::Append(TasTextList::LinesOf(Text()), lines, answer == MessageResult::Yes)));
}

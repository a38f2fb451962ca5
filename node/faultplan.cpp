/*
 * Reads fault-injection options and decides, request by request, whether a fault strikes. Rules
 * and drop settings come from command-line text through Parse and ParseDrop. Take and TakeDrop
 * then count through a tally held by shared pointer, so every copy of a plan adds to the same
 * counts.
 */
#include "node/faultplan.h"

#include <QRegularExpression>
#include <QStringList>

namespace QuorvantaNode {

namespace {

// Upper bound on N in after=N and --fault-drop-after.
constexpr int maximumCount = 100000000;

// Accepts 0 to maximumCount; a negative number, text that is not a whole number, or one outside
// int fails, and value then stays unchanged.
bool readCount(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > maximumCount)
        return false;
    value = v;
    return true;
}

} // namespace

bool TasFaultRule::Parse(const QString& text, TasFaultAction action, TasFaultRule& rule, QString& error)
{
    // The command is letters only. "CHARTSETVALUE:once" splits into the word and "once"; empty
    // text splits into one empty part, which fails the match.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z]+$"));
    const QStringList parts = text.split(QLatin1Char(':'));
    TasFaultRule r;
    r.Action = action;
    if (!word.match(parts.first()).hasMatch()) {
        error = QStringLiteral("\"%1\" needs a command word first").arg(text);
        return false;
    }
    r.Command = parts.first().toUpper().toLatin1();
    // Qualifiers may come in any order and may repeat; a later after=N replaces an earlier one,
    // and "always" changes nothing, so "X:once:always" still hits once.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString form = parts[i].toLower();
        if (form == QLatin1String("once"))
            r.Once = true;
        else if (form == QLatin1String("always"))
            continue;
        else if (!form.startsWith(QLatin1String("after=")) || !readCount(form.mid(6), r.After)) {
            error = QStringLiteral("\"%1\": after the command come once, always or after=N, not \"%2\"")
                        .arg(text, parts[i]);
            return false;
        }
    }
    rule = r;
    return true;
}

std::optional<TasFaultAction> TasFaultPlan::Take(const QByteArray& command)
{
    std::optional<TasFaultAction> hit;
    // A command named by no rule is not counted at all, so the tally holds only commands that some
    // rule names.
    bool named = false;
    for (const TasFaultRule& rule : Rules)
        named = named || rule.Command == command;
    if (!named)
        return hit;
    // One count per request, however many rules name the command; n is 1-based. With after=2 and
    // once, requests 1 and 2 pass, 3 is hit (3 > 2 and 3 == 2 + 1), and 4 passes.
    const int n = ++m_tally->Requests[command];
    // Rules are tried in list order and the first that hits decides the action.
    for (const TasFaultRule& rule : Rules) {
        if (rule.Command == command && rule.Hits(n)) {
            hit = rule.Action;
            break;
        }
    }
    return hit;
}

bool TasFaultPlan::TakeDrop()
{
    // DropAfter 0 means never drop.
    if (DropAfter <= 0)
        return false;
    // With DropOnce, the first counted drop uses up the allowance for the whole process.
    if (DropOnce && m_tally->Drops > 0)
        return false;
    ++m_tally->Drops;
    return true;
}

bool TasFaultPlan::ParseDrop(const QString& text, QString& error)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    int after = 0;
    // "5:once" gives after 5 and once; "5" gives once false; "5:twice" or "5:once:x" fails.
    const bool once = parts.size() == 2 && parts[1].compare(QLatin1String("once"), Qt::CaseInsensitive) == 0;
    if (parts.size() > 2 || (parts.size() == 2 && !once) || !readCount(parts[0], after)) {
        error = QStringLiteral("--fault-drop-after needs N or N:once, not \"%1\"").arg(text);
        return false;
    }
    DropAfter = after;
    DropOnce = once;
    return true;
}

} // namespace QuorvantaNode

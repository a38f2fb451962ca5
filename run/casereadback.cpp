/*
 * Checks whether a host's chart still holds a case's values, comparing each enabled rule's value
 * read back from the host with the value sent. The constructor sorts the enabled rules once:
 * indicator parameters are grouped by indicator, so Check fetches each indicator's parameter list
 * with one CHARTINDICATORPARAMS call, while every other rule is read on its own. Values match as
 * trimmed case-insensitive text, then as numbers of the rule's kind, then token by token for lists
 * split at commas or semicolons. Learn stores the text a node reported for a sent value, so that
 * Check also accepts that form later; NeedsLearning tells when this is wanted.
 */
#include "run/casereadback.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

// A host may write numbers in the C locale whatever the user's locale is.
bool readReal(const QString& text, const TasValueFormat& format, double& value)
{
    // The user's format is tried first. Only if it fails is the trimmed text read in the C locale,
    // so "2.5" still reads under a decimal-comma format. value is left untouched when neither
    // reads.
    if (format.ReadReal(text, value))
        return true;
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok)
        value = v;
    return ok;
}

// Reads text as a value of a rule of kind (TasOpType): a number (reals and
// colours too), a date, a time or a date and time, as a number to compare
// within 1e-8. False for any other kind and for text that does not read.
bool readAsKind(const QString& text, int kind, const TasValueFormat& format, double& value)
{
    TDateTime v = 0;
    switch (kind) {
    case otInteger:
    case otReal:
    case otColor:
        return readReal(text, format, value);
    case otDate:
        if (!format.ReadDate(text, v))
            return false;
        value = v;
        return true;
    case otTime:
        if (!format.ReadTime(text, v))
            return false;
        // Times and date-times are turned from days into seconds, so the tolerance of RealEqual
        // applies to seconds. Dates stay in days and are later compared exactly.
        value = v * 86400.0;
        return true;
    case otDateTime:
        if (!format.ReadDateTime(text, v))
            return false;
        value = v * 86400.0;
        return true;
    default:
        return false;
    }
}

bool isComposite(const QString& text)
{
    // Any value that starts with "**" counts as composite, and NeedsLearning asks to learn every
    // such value.
    return text.trimmed().startsWith(QLatin1String("**"));
}

// The key includes the node, so a form learnt on one host is never accepted for another.
QString learntKey(const QString& node, int rule, const QString& value)
{
    // The unit separator appears in no value text.
    return node + QChar(0x1f) + QString::number(rule) + QChar(0x1f) + value;
}

bool sameText(const QString& a, const QString& b)
{
    return QString::compare(a.trimmed(), b.trimmed(), Qt::CaseInsensitive) == 0;
}

// One token of a composite value, whatever it is.
bool sameToken(const QString& a, const QString& b, const TasValueFormat& format)
{
    // Tokens are tried in this order: as text, as reals, as dates (compared exactly) and as times.
    if (sameText(a, b))
        return true;
    double x = 0, y = 0;
    if (readReal(a, format, x) && readReal(b, format, y))
        return TasValueFormat::RealEqual(x, y);
    TDateTime p = 0, q = 0;
    if (format.ReadDate(a, p) && format.ReadDate(b, q))
        return p == q;
    if (format.ReadTime(a, p) && format.ReadTime(b, q))
        return TasValueFormat::RealEqual(p * 86400.0, q * 86400.0);
    return false;
}

} // namespace

TasCaseReadBack::TasCaseReadBack(const TOptimizationSetupObject& setup, const TasValueFormat& format)
    : m_setup(setup)
    , m_format(format)
{
    // Disabled rules are neither checked nor learnt. For example, rules 0 and 3 that are
    // parameters of indicator 2, plus an ordinary rule 1, give one indicator entry {2, [rule 0,
    // rule 3]} and m_others = [1]. Indicators keep the order in which they first appear.
    for (int i = 0; i < setup.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *setup.Item(i);
        if (!rule.Enable)
            continue;
        if (!rule.IsIndicatorParameter()) {
            m_others.append(i);
            continue;
        }
        const int indicator = rule.IndicatorIndex();
        auto it = std::find_if(m_indicators.begin(), m_indicators.end(),
            [indicator](const Indicator& known) { return known.Index == indicator; });
        if (it == m_indicators.end()) {
            m_indicators.append(Indicator { indicator, {} });
            it = std::prev(m_indicators.end());
        }
        it->Parameters.append(Parameter { i, rule.ParameterIndex() });
    }
}

bool TasCaseReadBack::NeedsLearning(const QString& node, int rule, const QString& value) const
{
    const TOptimizationSetupItem* item = m_setup.Item(rule);
    if (!item || !item->Enable || m_learnt.contains(learntKey(node, rule, value)))
        return false;
    // A number of a numeric rule is compared as a number (a real "2,5" of a
    // decimal-comma locale among them, whatever its comma); composites and
    // other kinds may come back in a form of the host's own.
    const bool numeric = item->OpType == otInteger || item->OpType == otReal;
    double number = 0;
    // For example, "12" on an integer rule reads as a number, so no learning is needed, while any
    // value of a date rule is learnt once per node.
    return !numeric || isComposite(value) || !readReal(value, m_format, number);
}

QCoro::Task<bool> TasCaseReadBack::Learn(
    TasHostConnection& connection, QString chart, QString node, int rule, QString value)
{
    const TOptimizationSetupItem* item = m_setup.Item(rule);
    // An unknown rule has nothing to learn and is no failure.
    if (!item)
        co_return true;
    QString found;
    const bool read = co_await item->ReadValue(connection, chart, found);
    // false only when the reply went missing or was never sent. A read the host refused still
    // returns true, and nothing is learnt.
    if (!read)
        co_return connection.LastStatus() != TasCommandStatus::NoReply
            && connection.LastStatus() != TasCommandStatus::NotSent;
    m_learnt.insert(learntKey(node, rule, value), found.trimmed());
    co_return true;
}

QCoro::Task<TasCaseReadBack::Outcome> TasCaseReadBack::Check(
    TasHostConnection& connection, QString chart, TOptimizationStateArray values, QString node) const
{
    Outcome outcome;
    auto same = [&](int rule, const QString& found) {
        // The learnt form is consulted only when the direct comparison fails, and it is matched as
        // text.
        const QString& expected = values.value(rule);
        if (SameValue(expected, found, m_setup.Item(rule)->OpType, m_format))
            return true;
        const auto learnt = m_learnt.constFind(learntKey(node, rule, expected));
        return learnt != m_learnt.constEnd() && sameText(learnt.value(), found);
    };
    auto differs = [&](int rule, const QString& found) {
        outcome.Result = Outcome::Kind::Differs;
        outcome.Rule = rule;
        outcome.Expected = values.value(rule);
        outcome.Found = found;
        return outcome;
    };
    // Indicators are checked first, then the other rules. The first failed read or the first
    // mismatch ends the check, so later rules are not read.
    for (const Indicator& indicator : m_indicators) {
        QStringList current;
        const bool read = co_await connection.ChartIndicatorParams(chart, indicator.Index, current);
        if (!read) {
            outcome.Result = Outcome::Kind::Failed;
            outcome.Command = "CHARTINDICATORPARAMS";
            co_return outcome;
        }
        for (const Parameter& parameter : indicator.Parameters) {
            // A parameter index outside the returned list is treated as an empty found text.
            const QString found
                = parameter.Index >= 0 && parameter.Index < current.size() ? current[parameter.Index] : QString();
            if (!same(parameter.Rule, found))
                co_return differs(parameter.Rule, found.trimmed());
        }
    }
    for (int rule : m_others) {
        QString found;
        const bool read = co_await m_setup.Item(rule)->ReadValue(connection, chart, found);
        if (!read) {
            outcome.Result = Outcome::Kind::Failed;
            outcome.Command = "CHARTGETVALUE";
            co_return outcome;
        }
        if (!same(rule, found))
            co_return differs(rule, found.trimmed());
    }
    // Getting here means every checked rule matched.
    co_return outcome;
}

bool TasCaseReadBack::SameValue(const QString& expected, const QString& found, int kind, const TasValueFormat& format)
{
    if (sameText(expected, found))
        return true;
    // The whole value in the rule's kind first: a decimal comma of the
    // user's locale is no separator of tokens.
    double a = 0, b = 0;
    // Reading the whole value first keeps "2,5" on a real rule of a decimal-comma format as 2.5,
    // instead of splitting it into the tokens "2" and "5".
    if (readAsKind(expected, kind, format, a) && readAsKind(found, kind, format, b))
        return kind == otDate ? a == b : TasValueFormat::RealEqual(a, b);
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    const QStringList want = expected.split(separators);
    const QStringList have = found.split(separators);
    // A single token or a different token count never matches. For example, "1,2,3" against "1,2"
    // is false.
    if (want.size() < 2 || want.size() != have.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i)
        if (!sameToken(want[i], have[i], format))
            return false;
    return true;
}

QString TasCaseReadBack::RuleText(const TOptimizationSetupObject& setup, int rule)
{
    const TOptimizationSetupItem* item = setup.Item(rule);
    if (!item)
        return QStringLiteral("rule %1").arg(rule + 1);
    // The alias is used when it is not blank, otherwise the signature. The number is 1-based, so
    // rule 0 reads "rule 1 (...)".
    const QString name = item->Alias.trimmed().isEmpty() ? item->Signature() : item->Alias.trimmed();
    return QStringLiteral("rule %1 (%2)").arg(rule + 1).arg(name);
}

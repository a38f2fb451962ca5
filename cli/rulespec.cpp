/*
 * Parses one --rule text, TARGET=VALUES[;OPTION...], into a TOptimizationSetupItem. Parse resets
 * the item and maps the target to item type, id, property and property id. It takes the default
 * value kind from the target, lets the options override it, then picks the range, list or fixed
 * form by prefix or by how the values look. The values are converted from command-line form to
 * storage form, and TasRuleCheck runs on the finished rule last. Each step stops at its first
 * error and writes its message to the optional error string.
 */
#include "cli/rulespec.h"

#include "engine/rulecells.h"
#include "engine/rulecheck.h"
#include "engine/valueforms.h"

#include <QRegularExpression>

namespace {

bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Accepts only whole numbers of zero or more. value is overwritten even when the text does not
// read.
bool parseIndex(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= 0;
}

// The kind a target's values have unless the rule says otherwise; -1 when
// the values decide.
int targetKind(const TOptimizationSetupItem& rule)
{
    if (rule.ItemType == itIndicator && rule.Property == QLatin1String("System")) {
        switch (rule.PropertyId.toInt()) {
        case 0:
        case 1:
            return otReal;
        case 2:
        case 4:
            return otString;
        default:
            return otInteger;
        }
    }
    if (rule.ItemType == itData)
        return otString;
    // Setting item 0 is the days to load. Customized time frame entries 1 and 2 are times, 3 is
    // text and the rest are integers, matching custom:N in Help.
    if (rule.ItemType == itSetting) {
        if (rule.ItemId == QLatin1String("0"))
            return otInteger;
        if (rule.Property == QLatin1String("PredefineTimeFrame"))
            return otString;
        const int entry = rule.PropertyId.toInt();
        return entry == 1 || entry == 2 ? otTime : entry == 3 ? otString : otInteger;
    }
    // Indicator parameters return -1, so their values or a type= option decide the kind.
    return -1;
}

bool parseTarget(const QString& text, TOptimizationSetupItem& rule, QString* error)
{
    // The target splits at every ':', and only the head is compared case-insensitively. Each head
    // needs an exact part count, so "param:1" or "days:2" falls through to the unknown-target
    // error.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    const QString head = parts.value(0).toLower();
    int a = 0;
    if (head == QLatin1String("param") && parts.size() == 3) {
        int p = 0;
        if (!parseIndex(parts[1], a) || !parseIndex(parts[2], p)) {
            return setError(error, QStringLiteral("param needs an indicator and a parameter number"));
        }
        rule.ItemType = itIndicator;
        rule.ItemId = QString::number(a);
        rule.Property = QStringLiteral("Parameter");
        rule.PropertyId = QString::number(p);
        return true;
    }
    if (head == QLatin1String("system") && parts.size() == 3) {
        if (!parseIndex(parts[1], a)) {
            return setError(error, QStringLiteral("system needs an indicator number"));
        }
        // A setting may be named case-insensitively as in SetupNames::SystemSettings, or given by
        // its index in that list. A number counts only when it is below the list's size.
        int setting = -1;
        const QStringList& names = SetupNames::SystemSettings;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(parts[2], Qt::CaseInsensitive) == 0)
                setting = int(i);
        if (setting < 0 && (!parseIndex(parts[2], setting) || setting >= names.size())) {
            return setError(error, QStringLiteral("unknown system setting \"%1\"").arg(parts[2]));
        }
        rule.ItemType = itIndicator;
        rule.ItemId = QString::number(a);
        rule.Property = QStringLiteral("System");
        rule.PropertyId = QString::number(setting);
        return true;
    }
    if (head == QLatin1String("data") && parts.size() == 3) {
        // superpos and superposition both map to SuperPosition. Any other property leaves name
        // empty, and the rule fails with the series-number message.
        const QString property = parts[2].toLower();
        const QString name = property == QLatin1String("symbol")    ? QStringLiteral("Symbol")
            : property == QLatin1String("bartype")                  ? QStringLiteral("BarType")
            : property == QLatin1String("superpos") || property == QLatin1String("superposition")
            ? QStringLiteral("SuperPosition")
            : QString();
        if (!parseIndex(parts[1], a) || name.isEmpty()) {
            return setError(error, QStringLiteral("data needs a series number and symbol, bartype or superpos"));
        }
        rule.ItemType = itData;
        rule.ItemId = QString::number(a);
        rule.Property = name;
        rule.PropertyId = QStringLiteral("0");
        return true;
    }
    if (head == QLatin1String("days") && parts.size() == 1) {
        rule.ItemType = itSetting;
        rule.ItemId = QStringLiteral("0");
        rule.PropertyId = QStringLiteral("0");
        return true;
    }
    if (head == QLatin1String("timeframe") && parts.size() == 1) {
        rule.ItemType = itSetting;
        rule.ItemId = QStringLiteral("1");
        rule.Property = QStringLiteral("PredefineTimeFrame");
        rule.PropertyId = QStringLiteral("0");
        return true;
    }
    if (head == QLatin1String("custom") && parts.size() == 2) {
        // Entry numbers run 0 to 10, as Help lists them. These rules get a minimum increment of 1
        // here, which a later mininc= option replaces because the options are read after the
        // target.
        if (!parseIndex(parts[1], a) || a > 10) {
            return setError(error, QStringLiteral("custom needs an entry number from 0 to 10"));
        }
        rule.ItemType = itSetting;
        rule.ItemId = QStringLiteral("1");
        rule.Property = QStringLiteral("Customized");
        rule.PropertyId = QString::number(a);
        rule.MinInc = QStringLiteral("1");
        return true;
    }
    return setError(error, QStringLiteral("unknown rule target \"%1\"").arg(text));
}

// Needs a decimal point with digits on at least one side: "1.", ".5" and "-2.0" match, while "1"
// and "1e3" do not.
bool looksReal(const QString& text)
{
    static const QRegularExpression real(QStringLiteral("^-?\\d*\\.\\d+$|^-?\\d+\\.\\d*$"));
    return real.match(text.trimmed()).hasMatch();
}

// Whole numbers with an optional leading minus only. A plus sign or an exponent does not match.
bool looksInteger(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    return integer.match(text.trimmed()).hasMatch();
}

// Values on the command line use "." and ISO dates whatever the locale.
const TasValueFormat& commandLineFormat()
{
    static const TasValueFormat format{QLocale::c()};
    return format;
}

// The options after the values: ";off", ";sampled", ";type=...", ";alias=...",
// ";mininc=...". kind is -1 until a type is named.
bool readOptions(const QStringList& fields, TOptimizationSetupItem& rule, int& kind, QString* error)
{
    // Options apply in order, so a later type=, alias= or mininc= replaces an earlier one. Empty
    // fields, such as the one after a trailing ';', are skipped.
    for (const QString& field : fields) {
        const QString option = field.trimmed();
        if (option.isEmpty())
            continue;
        if (option.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
            rule.Enable = false;
        } else if (option.compare(QLatin1String("sampled"), Qt::CaseInsensitive) == 0) {
            rule.Hybrid = false;
        } else if (option.startsWith(QLatin1String("type="), Qt::CaseInsensitive)) {
            const QString name = option.mid(5);
            // The name is capitalised to match the spelling in SetupNames::OpTypes, so "REAL"
            // looks up "Real". datetime is mapped to otDateTime directly, and a name found nowhere
            // leaves -1 and fails.
            kind = SetupNames::OpTypes.indexOf(name.left(1).toUpper() + name.mid(1).toLower());
            if (name.compare(QLatin1String("datetime"), Qt::CaseInsensitive) == 0)
                kind = otDateTime;
            if (kind < 0)
                return setError(error, QStringLiteral("unknown value type \"%1\"").arg(name));
        } else if (option.startsWith(QLatin1String("alias="), Qt::CaseInsensitive)) {
            rule.Alias = option.mid(6);
        } else if (option.startsWith(QLatin1String("mininc="), Qt::CaseInsensitive)) {
            rule.MinInc = option.mid(7);
        } else {
            return setError(error, QStringLiteral("unknown rule option \"%1\"").arg(option));
        }
    }
    return true;
}

bool readRange(const QString& values, int kind, TOptimizationSetupItem& rule, QString* error)
{
    // The range splits at the first ".." and the step at the last '/' after it. "5..50/5" gives
    // first 5, last 50, step 5; "5..50" keeps step 1.
    const qsizetype dots = values.indexOf(QLatin1String(".."));
    if (dots < 0)
        return setError(error, QStringLiteral("a range is FIRST..LAST[/STEP]"));
    const QString first = values.left(dots).trimmed();
    QString rest = values.mid(dots + 2);
    QString step = QStringLiteral("1");
    if (const qsizetype slash = rest.lastIndexOf(QLatin1Char('/')); slash >= 0) {
        step = rest.mid(slash + 1).trimmed();
        rest = rest.left(slash);
    }
    const QString last = rest.trimmed();
    // With no kind yet, any real-looking part makes the range real, and two integer ends make it
    // integer. Anything else is text, which is refused: "1..10/0.5" is real and "a..z" fails.
    if (kind < 0)
        kind = looksReal(first) || looksReal(last) || looksReal(step) ? otReal
            : looksInteger(first) && looksInteger(last)                ? otInteger
                                                                      : otString;
    if (kind == otString || kind == otFormula)
        return setError(error, QStringLiteral("a range of texts needs its list: use a list instead"));
    const TasValueFormat& format = commandLineFormat();
    // Only the two ends are test-read here; the number read into check is thrown away.
    double check = 0;
    if (!format.ReadNumber(first, kind, check) || !format.ReadNumber(last, kind, check))
        return setError(error, QStringLiteral("the range %1 does not read as %2 values")
                                   .arg(values, SetupNames::OpTypes.value(kind).toLower()));
    rule.OpType = kind;
    rule.OpBy = obRange;
    rule.OpStart = format.DisplayToStorage(first, kind);
    rule.OpLast = format.DisplayToStorage(last, kind);
    rule.OpInc = format.DisplayToStorage(step, TasRuleCells::StepKind(kind));
    return true;
}

// Values that do not read in the rule's kind would be stored as "0" or
// kept as they are and refused by every node: they are refused here, named.
bool refuseUnreadable(const QString& target, const QString& value, int kind, TasRuleCheck::Field field,
                      QString* error)
{
    const TasRuleCheck::Result check = TasRuleCheck(commandLineFormat()).CheckValue(target, value, kind, field);
    return check.Passed || setError(error, check.Message);
}

bool readList(const QString& target, const QString& values, int kind, TOptimizationSetupItem& rule, QString* error)
{
    // Entries split at '|' and empty ones are dropped, so "A||B" gives two entries.
    const QStringList entries = values.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Inferred kind: all integers give integer, all numbers with at least one real give real, and
    // anything else gives text. "1|2.5" is real and "1|x" is text. A composite entry therefore
    // makes the list text unless type= says otherwise.
    if (kind < 0) {
        bool allInteger = true, anyReal = false, allNumbers = true;
        for (const QString& entry : entries) {
            allInteger = allInteger && looksInteger(entry);
            anyReal = anyReal || looksReal(entry);
            allNumbers = allNumbers && (looksInteger(entry) || looksReal(entry));
        }
        kind = allInteger ? otInteger : allNumbers && anyReal ? otReal : otString;
    }
    rule.OpType = kind;
    rule.OpBy = obList;
    for (const QString& entry : entries) {
        // Composite entries, which start with "**", are still checked but are stored trimmed as
        // typed, without conversion to storage form.
        const bool composite = entry.trimmed().startsWith(QLatin1String("**"));
        if (!refuseUnreadable(target, entry, kind, TasRuleCheck::Field::ListEntry, error))
            return false;
        rule.OpList.append(composite ? entry.trimmed() : commandLineFormat().DisplayToStorage(entry.trimmed(), kind));
    }
    return true;
}

bool readFixed(const QString& target, const QString& values, int kind, TOptimizationSetupItem& rule, QString* error)
{
    const QString value = values.trimmed();
    // For one value, integer is tried first, then real, else text: "10" is integer, "2.5" real and
    // "SPX" text.
    if (kind < 0)
        kind = looksInteger(value) ? otInteger : looksReal(value) ? otReal : otString;
    rule.OpType = kind;
    rule.OpBy = obFixed;
    if (!refuseUnreadable(target, value, kind, TasRuleCheck::Field::Fixed, error))
        return false;
    rule.Fixed = commandLineFormat().DisplayToStorage(value, kind);
    return true;
}

} // namespace

bool TasRuleSpec::Parse(const QString& text, TOptimizationSetupItem& rule, QString* error)
{
    // The item is reset first, so nothing from a previous rule survives in a reused item. Rules
    // start enabled and with Hybrid set, until the options off or sampled clear them.
    rule = TOptimizationSetupItem();
    rule.Enable = true;
    rule.Hybrid = true;
    // The first '=' ends the target, so the values and an alias= option may contain '='. A text
    // that starts with '=' or has none is refused.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return setError(error, QStringLiteral("a rule is TARGET=VALUES[;OPTION...]"));
    if (!parseTarget(text.left(eq), rule, error))
        return false;
    // The values run up to the first ';', so a value cannot contain ';'.
    QStringList fields = text.mid(eq + 1).split(QLatin1Char(';'));
    QString values = fields.takeFirst();
    // Options are read before the values so that type= sets the kind the values are read in.
    int kind = targetKind(rule);
    if (!readOptions(fields, rule, kind, error))
        return false;

    QString form;
    // A form prefix is matched in any case and stripped. With no prefix, ".." makes a range, else
    // '|' makes a list, else a fixed value. A list entry containing ".." therefore needs list: in
    // front.
    for (const char* prefix : {"range:", "list:", "fixed:"}) {
        if (values.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            form = QLatin1String(prefix).chopped(1);
            values = values.mid(int(qstrlen(prefix)));
        }
    }
    if (form.isEmpty())
        form = values.contains(QLatin1String("..")) ? QStringLiteral("range")
            : values.contains(QLatin1Char('|'))     ? QStringLiteral("list")
                                                    : QStringLiteral("fixed");
    // This is checked after the prefix is stripped, so "fixed:" alone is refused.
    if (values.trimmed().isEmpty())
        return setError(error, QStringLiteral("a rule needs values"));
    if (form == QLatin1String("range")) {
        if (!readRange(values, kind, rule, error))
            return false;
    } else if (form == QLatin1String("list")) {
        if (!readList(text.left(eq).trimmed(), values, kind, rule, error))
            return false;
    } else if (!readFixed(text.left(eq).trimmed(), values, kind, rule, error)) {
        return false;
    }
    // Integer, date and time rules without a minimum increment get 1; real and text rules keep an
    // empty one.
    if (rule.MinInc.isEmpty() && (rule.OpType == otInteger || rule.OpType == otDate || rule.OpType == otTime))
        rule.MinInc = QStringLiteral("1");
    const QString target = text.left(eq).trimmed();
    // The whole rule is checked last, once every field is set, with the target as typed passed for
    // both names the check takes.
    const TasRuleCheck::Result check = TasRuleCheck(commandLineFormat()).Check(rule, target, target);
    if (!check.Passed)
        return setError(error, check.Message);
    return true;
}

QString TasRuleSpec::Help()
{
    // The text describes the grammar that parseTarget, readOptions and the value readers
    // implement, so a change to targets, options or forms there needs the same change here.
    return QStringLiteral(
        "Rules (--rule, repeatable), in rule order:\n"
        "  TARGET=VALUES[;OPTION...]\n"
        "  TARGET  param:I:P       parameter P of indicator I (both counted from 0)\n"
        "          system:I:NAME   trading-system setting of indicator I: initcap, irate, comm,\n"
        "                          ordersize, fillmech, singleentry, closeeod\n"
        "          data:K:symbol | data:K:bartype | data:K:superpos   data series K\n"
        "          days            days to load\n"
        "          timeframe       predefined time frame\n"
        "          custom:N        customized time frame entry N: 0 time / bar driven, 1 from time,\n"
        "                          2 to time, 3 holiday list, 4 Sunday ... 10 Saturday\n"
        "  VALUES  FIRST..LAST[/STEP]   a range, step 1 when left out     5..50/5\n"
        "          A|B|C                a list                            NONE|**FLATRATE,1,1,1,@10,@25,@5\n"
        "          VALUE                one fixed value                   SPX\n"
        "          (range:, list: or fixed: in front says which form it is)\n"
        "  OPTION  type=integer|real|date|time|datetime|string|formula|color\n"
        "          alias=TEXT   off (disabled)   sampled (drawn by Hybrid)   mininc=X\n"
        "  Numbers use \".\" as decimal point, dates are yyyy-mm-dd, times hh:mm.\n"
        "  The window's rule editors write the same rules. Their list entries, for the same\n"
        "  targets here (a composite entry: NAME,ACTIVE,GROUPS, then KIND,FIRST,LAST,STEP per\n"
        "  group; kind 0 integer, 1 real; ACTIVE 0 keeps an entry that gives no values):\n"
        "    data:K:bartype   list:**BarTypeDaily,1,1,0,1,3,1|**BarTypeWeekly,1,1,0,1,4,1\n"
        "                     (also **BarTypeMonthly; **BarTypeTick, Sec, Min, Hour are intraday,\n"
        "                     refused on daily data)\n"
        "    data:K:superpos  None|**PriceRange,1,2,1,@0.5,@2,@0.5,0,1,1,1  (last group: break\n"
        "                     on day change, 0,1,1,1 on, 0,0,0,1 off, 0,0,1,1 both)\n"
        "    system:I:comm    NONE|**FLATRATE,1,1,1,@10,@25,@5|**PERUNIT,1,2,1,@0,@10,@5,1,@0.01,@0.1,@0.01\n"
        "    system:I:fillmech  EXACT|AVERAGE|WORST|**LIMITEDWORST,1,1,0,1,5,1  (**BIDWORST, **ASKWORST)\n"
        "    system:I:initcap 10000..50000/10000   system:I:ordersize 1..10/1   days 500..1000/250\n"
        "    custom:1, custom:2   09:30..10:00/5   (from time, to time; the step in minutes)\n"
        "    custom:0, custom:4, ... custom:10   0..1/1   (time / bar driven; Sunday, ... Saturday)\n");
}

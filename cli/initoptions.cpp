/*
 * Declares the options of the init command and turns their values into a TOptimizationSetupObject.
 * Read expects a parser that AddTo filled and that has already parsed the arguments. It resets the
 * setup, then checks chart and system, the strategy name, the sizes, the periods, the flags and
 * finally the --rule specifications. It stops at the first bad value, with a one-line message in
 * *error. A number whose option is absent takes its default.
 */
#include "cli/initoptions.h"

#include "cli/rulespec.h"

#include <limits>

namespace {

QCommandLineOption valueOption(const char* name, const char* description, const char* valueName)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description),
                              QString::fromLatin1(valueName));
}

QCommandLineOption flagOption(const char* name, const char* description)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description));
}

// Writes the text only when error is non-null and always returns false, so callers can return its
// result directly.
bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool parseDate(const QString& text, TDateTime& value)
{
    // Takes ISO dates only, after trimming: " 2021-03-04 " is accepted, while "2021-02-30" or
    // "04.03.2021" is refused.
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return false;
    value = DateTime::FromDate(date);
    return true;
}

// A whole number of at least minimum; the fallback when the option is not
// given.
bool readNumber(const QCommandLineParser& parser, const QCommandLineOption& option, qint64 fallback,
                qint64 minimum, qint64& value, QString* error)
{
    // When the option is absent, value holds the fallback and the call succeeds.
    value = fallback;
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    value = parser.value(option).toLongLong(&ok);
    // Text that is not a whole number fails in the same way as a number below the minimum:
    // --mc-size 0 with minimum 1 gives "--mc-size needs a whole number of at least 1".
    if (ok && value >= minimum)
        return true;
    return setError(error,
                    QStringLiteral("--%1 needs a whole number of at least %2").arg(option.names().first()).arg(minimum));
}

bool readInt(const QCommandLineParser& parser, const QCommandLineOption& option, int fallback, int minimum,
             int& value, QString* error)
{
    // Parsed as a qint64 first, so the minimum check sees the full value. Only then is it
    // narrowed, and a value above the int maximum, such as 3000000000, is refused instead of
    // wrapping.
    qint64 wide = 0;
    if (!readNumber(parser, option, fallback, minimum, wide, error))
        return false;
    if (wide > std::numeric_limits<int>::max())
        return setError(error, QStringLiteral("--%1 is too large").arg(option.names().first()));
    value = int(wide);
    return true;
}

} // namespace

TasInitOptions::TasInitOptions()
    : m_chart(valueOption("chart", "Reference chart in the local node.", "NAME"))
    , m_system(valueOption("system", "Trading system as \"[index] name\".", "TEXT"))
    , m_strategy(valueOption("strategy", "brute, montecarlo, hybrid or smart (default brute).", "NAME"))
    , m_mcSize(valueOption("mc-size", "Monte Carlo samples (100).", "N"))
    , m_hybridSize(valueOption("hybrid-size", "Hybrid samples per exhaustive combination (100).", "N"))
    , m_coverage(valueOption("smart-coverage", "Smart Search coverage in percent (5).", "R"))
    , m_depth(valueOption("smart-depth", "Smart Search iterations (5).", "N"))
    , m_neighbour(valueOption("smart-neighbour", "Smart Search neighbourhood radius (2).", "N"))
    , m_picks(valueOption("smart-picks", "Smart Search neighbours per picked case (2).", "N"))
    , m_smartStrategy(valueOption("smart-strategy", "Ranking file in the \"Optimizer Strategy\" folder.", "FILE"))
    , m_walkForward(valueOption("walk-forward", "none, last:N (days) or from:yyyy-mm-dd.", "MODE"))
    , m_dateRange(valueOption("date-range", "Run over FROM..TO (yyyy-mm-dd) only.", "FROM..TO"))
    , m_leadDays(valueOption("lead-days", "Days loaded ahead of the date range (5).", "N"))
    , m_tick(valueOption("tick-precise", "none, all, last:N or from:yyyy-mm-dd.", "MODE"))
    , m_keepResults(flagOption("keep-results", "Keep recorded results when a run starts."))
    , m_newStats(flagOption("new-stats", "Take the statistics of the first result, not the kept ones."))
    , m_noSyncChart(flagOption("no-sync-chart", "Do not bring node charts in line with the snapshot."))
    , m_noUpdateChart(flagOption("no-update-chart", "Do not take a new snapshot when a run starts."))
    , m_noSyncIndicator(flagOption("no-sync-indicator", "Do not refresh indicator definitions on the nodes."))
    , m_rule(valueOption("rule", "A rule (see below); repeatable.", "SPEC"))
    , m_force(flagOption("force", "Replace an existing project and its results."))
{
}

void TasInitOptions::AddTo(QCommandLineParser& parser) const
{
    parser.addOptions({m_chart, m_system, m_strategy, m_mcSize, m_hybridSize, m_coverage, m_depth, m_neighbour,
                       m_picks, m_smartStrategy, m_walkForward, m_dateRange, m_leadDays, m_tick, m_keepResults,
                       m_newStats, m_noSyncChart, m_noUpdateChart, m_noSyncIndicator, m_rule, m_force});
}

bool TasInitOptions::Read(const QCommandLineParser& parser, TOptimizationSetupObject& setup, QString* error) const
{
    // Reset first, so every field not set below keeps the default of a new setup.
    setup = TOptimizationSetupObject();
    setup.Chart = parser.value(m_chart);
    setup.System = parser.value(m_system);
    // A chart or system made only of whitespace counts as missing.
    if (setup.Chart.trimmed().isEmpty() || setup.System.trimmed().isEmpty())
        return setError(error, QStringLiteral("init needs --chart and --system"));
    const QString strategy = parser.value(m_strategy).toLower();
    if (!strategy.isEmpty()) {
        static const QStringList names = {QStringLiteral("brute"), QStringLiteral("montecarlo"),
                                          QStringLiteral("hybrid"), QStringLiteral("smart")};
        // The position in the list is the stored strategy: brute 0, montecarlo 1, hybrid 2, smart
        // 3. The name is lower-cased first, so "Smart" works; an absent option leaves the default
        // of a new setup.
        setup.Strategy = int(names.indexOf(strategy));
        if (setup.Strategy < 0)
            return setError(error, QStringLiteral("unknown strategy \"%1\"").arg(parser.value(m_strategy)));
    }
    if (!readSizes(parser, setup, error) || !readPeriods(parser, setup, error))
        return false;
    // Each flag option turns a setting off, so without any of them all five settings stay true.
    setup.ClearToStart = !parser.isSet(m_keepResults);
    setup.KeepDef = !parser.isSet(m_newStats);
    setup.SyncChart = !parser.isSet(m_noSyncChart);
    setup.UpdateChart = !parser.isSet(m_noUpdateChart);
    setup.SyncIndicator = !parser.isSet(m_noSyncIndicator);
    return readRules(parser, setup, error);
}

bool TasInitOptions::readSizes(const QCommandLineParser& parser, TOptimizationSetupObject& setup, QString* error) const
{
    // Defaults and minimums: both sample sizes 100 and at least 1; depth 5, neighbour 2, picks 2
    // and lead days 5, each at least 0. The first failure stops the chain.
    if (!readNumber(parser, m_mcSize, 100, 1, setup.MCSize, error)
        || !readNumber(parser, m_hybridSize, 100, 1, setup.HybridSize, error)
        || !readInt(parser, m_depth, 5, 0, setup.SmartDepth, error)
        || !readInt(parser, m_neighbour, 2, 0, setup.SmartNeighbour, error)
        || !readInt(parser, m_picks, 2, 0, setup.SmartPicks, error)
        || !readInt(parser, m_leadDays, 5, 0, setup.TimeRangeLead, error))
        return false;
    if (parser.isSet(m_coverage)) {
        bool ok = false;
        setup.SmartCoverage = parser.value(m_coverage).toDouble(&ok);
        // The negated comparison also refuses NaN, which a plain test for less than 0 would let
        // through.
        if (!ok || !(setup.SmartCoverage >= 0))
            return setError(error, QStringLiteral("--smart-coverage needs a number of at least 0"));
    }
    setup.SmartStrategy = parser.value(m_smartStrategy);
    // Only a bare file name is accepted; any '/' is refused.
    if (setup.SmartStrategy.contains(QLatin1Char('/')))
        return setError(error, QStringLiteral("--smart-strategy names a file of the \"Optimizer Strategy\" folder"));
    return true;
}

bool TasInitOptions::readPeriods(const QCommandLineParser& parser, TOptimizationSetupObject& setup,
                                 QString* error) const
{
    const QString wf = parser.value(m_walkForward).toLower();
    // Modes are lower-cased first, and mid(5) drops the five-character prefix. So "last:30" sets
    // WalkForward 1 with 30 days, and "from:2020-01-02" sets WalkForward 2. An empty value or
    // "none" leaves the default.
    if (wf.startsWith(QLatin1String("last:"))) {
        bool ok = false;
        setup.WalkForward = 1;
        setup.WFWFLastN = wf.mid(5).toInt(&ok);
        // A day count that is zero, negative or not a number is refused.
        if (!ok || setup.WFWFLastN <= 0)
            return setError(error, QStringLiteral("--walk-forward last:N needs a number of days"));
    } else if (wf.startsWith(QLatin1String("from:"))) {
        setup.WalkForward = 2;
        if (!parseDate(wf.mid(5), setup.WFWFStart))
            return setError(error, QStringLiteral("--walk-forward from: needs a date yyyy-mm-dd"));
    } else if (!wf.isEmpty() && wf != QLatin1String("none")) {
        return setError(error, QStringLiteral("--walk-forward is none, last:N or from:yyyy-mm-dd"));
    }
    if (parser.isSet(m_dateRange)) {
        // Exactly one ".." is needed: "2020-01-01..2020-12-31" gives two parts. A third part or a
        // reversed range is refused, while equal ends are allowed.
        const QStringList parts = parser.value(m_dateRange).split(QStringLiteral(".."));
        if (parts.size() != 2 || !parseDate(parts[0], setup.TimeRangeFrom) || !parseDate(parts[1], setup.TimeRangeTo)
            || setup.TimeRangeFrom > setup.TimeRangeTo)
            return setError(error, QStringLiteral("--date-range needs FROM..TO as yyyy-mm-dd..yyyy-mm-dd"));
        // TimeRangeMode is set only after both dates have been checked.
        setup.TimeRangeMode = 1;
    }
    const QString tp = parser.value(m_tick).toLower();
    // TickPreciseStyle is 1 for all, 2 for last:N and 3 for from:; as with walk-forward, none or
    // an empty value leaves the default.
    if (tp == QLatin1String("all")) {
        setup.TickPreciseStyle = 1;
    } else if (tp.startsWith(QLatin1String("last:"))) {
        bool ok = false;
        setup.TickPreciseStyle = 2;
        setup.TickPreciseLastNDays = tp.mid(5).toInt(&ok);
        if (!ok || setup.TickPreciseLastNDays <= 0)
            return setError(error, QStringLiteral("--tick-precise last:N needs a number of days"));
    } else if (tp.startsWith(QLatin1String("from:"))) {
        TDateTime day = 0;
        if (!parseDate(tp.mid(5), day))
            return setError(error, QStringLiteral("--tick-precise from: needs a date yyyy-mm-dd"));
        setup.TickPreciseStyle = 3;
        // The day is stored through an int conversion of the parsed date value.
        setup.TickPreciseFromDate = int(day);
    } else if (!tp.isEmpty() && tp != QLatin1String("none")) {
        return setError(error, QStringLiteral("--tick-precise is none, all, last:N or from:yyyy-mm-dd"));
    }
    return true;
}

bool TasInitOptions::readRules(const QCommandLineParser& parser, TOptimizationSetupObject& setup, QString* error) const
{
    // Rules are added in the order their --rule options appear on the command line.
    for (const QString& spec : parser.values(m_rule)) {
        TOptimizationSetupItem item;
        QString problem;
        if (!TasRuleSpec::Parse(spec, item, &problem))
            return setError(error, QStringLiteral("rule \"%1\": %2").arg(spec, problem));
        setup.AddItem(item);
    }
    return true;
}

#include "cli/clicommands.h"

#include "app/cpulevel.h"
#include "run/optimizersession.h"
#include "cli/consolemessagedialog.h"
#include "cli/rulespec.h"
#include "cli/tableprinter.h"
#include "engine/rulesequence.h"
#include "results/resultsdatabase.h"
#include "ui/runlogsink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/socket.h>
#include <unistd.h>

namespace CliCommands {

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString& message, int code = Failed)
{
    QTextStream err(stderr);
    err << "paramora-cli: " << message << Qt::endl;
    return code;
}

// Prints every run log line as it is added.
class ConsoleLogSink final : public TasRunLogSink {
public:
    void LogLineAdded(const QString& line) override { out() << line << Qt::endl; }
};

struct CommonOptions {
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
                               QStringLiteral("Data directory (config/, temp/, Optimizer Project/ ...)."),
                               QStringLiteral("DIR")};
    QCommandLineOption yes{QStringLiteral("yes"), QStringLiteral("Answer every question with Yes (or OK).")};
    QCommandLineOption no{QStringLiteral("no"), QStringLiteral("Answer every question with No (or Cancel).")};
};

std::unique_ptr<TasOptimizerSession> makeSession(const QCommandLineParser& parser, const CommonOptions& common,
                                                 TasMessageDialog& dialog, const QString& localName = QString(),
                                                 int failureWindowMs = 60000)
{
    TasOptimizerSession::Options options;
    options.Arguments = {QCoreApplication::applicationFilePath()};
    if (parser.isSet(common.dataDir))
        options.Arguments << QStringLiteral("-DL") << parser.value(common.dataDir);
    options.Format = TasValueFormat(QLocale::system());
    options.FailureWindowMs = failureWindowMs;
    if (!localName.isEmpty())
        options.LocalComputerName = [localName] { return localName; };
    return std::make_unique<TasOptimizerSession>(options, dialog);
}

TasConsoleMessageDialog::Policy policyOf(const QCommandLineParser& parser, const CommonOptions& common)
{
    if (parser.isSet(common.yes))
        return TasConsoleMessageDialog::Policy::Yes;
    if (parser.isSet(common.no))
        return TasConsoleMessageDialog::Policy::No;
    return TasConsoleMessageDialog::Policy::Ask;
}

bool parseCommand(QCommandLineParser& parser, const QStringList& arguments, const QString& usage, QString& error)
{
    parser.setApplicationDescription(usage);
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    return true;
}

// The project file argument: must be given; for every command but init the
// file must exist.
bool projectArgument(const QCommandLineParser& parser, bool mustExist, QString& path, QString& error)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        error = QStringLiteral("missing the project file (PROJECT.opj)");
        return false;
    }
    path = QFileInfo(positional.first()).absoluteFilePath();
    if (mustExist && !QFileInfo(path).isFile()) {
        error = QStringLiteral("no project file %1").arg(positional.first());
        return false;
    }
    return true;
}

bool openProject(TasOptimizerSession& session, const QString& path, QString& error)
{
    if (!session.OpenProject(path)) {
        error = QStringLiteral("cannot open the project %1").arg(path);
        return false;
    }
    return true;
}

// The parts every command shares: its options, the parsed arguments, the
// message dialog, the session and the project file.
class CommandContext {
public:
    QCommandLineParser Parser;
    CommonOptions Common;
    QString Path;
    std::unique_ptr<TasConsoleMessageDialog> Dialog;
    std::unique_ptr<TasOptimizerSession> Session;

    CommandContext() { Parser.addOptions({Common.dataDir, Common.yes, Common.no}); }

    // Parses the arguments; returns -1 to go on, else the exit code (help
    // shown or wrong usage reported).
    int Parse(const QStringList& arguments, const QString& description, bool projectMustExist)
    {
        QString error;
        if (!parseCommand(Parser, arguments, description, error))
            return fail(error, Usage);
        if (Parser.isSet(QStringLiteral("help"))) {
            out() << Parser.helpText();
            return Ok;
        }
        if (!projectArgument(Parser, projectMustExist, Path, error))
            return fail(error, Usage);
        return -1;
    }

    // Makes the session (and its data directory).
    void MakeSession(const QString& localName = QString(), int failureWindowMs = 60000)
    {
        Dialog = std::make_unique<TasConsoleMessageDialog>(policyOf(Parser, Common));
        Session = makeSession(Parser, Common, *Dialog, localName, failureWindowMs);
    }

    // Opens the project; returns -1 to go on, else the exit code.
    int Open(const QString& localName = QString(), int failureWindowMs = 60000)
    {
        if (!Session)
            MakeSession(localName, failureWindowMs);
        QString error;
        if (!openProject(*Session, Path, error))
            return fail(error);
        return -1;
    }
};

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString dateText(TDateTime value)
{
    return value == 0 ? QStringLiteral("-") : DateTime::ToDate(value).toString(Qt::ISODate);
}

const QStringList& strategyNames()
{
    static const QStringList names = {QStringLiteral("Brute Force"), QStringLiteral("Monte Carlo"),
                                      QStringLiteral("Hybrid"), QStringLiteral("Smart Search")};
    return names;
}

// ---------------------------------------------------------------- init

bool parseDate(const QString& text, TDateTime& value)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return false;
    value = DateTime::FromDate(date);
    return true;
}

int initCommand(const QStringList& arguments)
{
    CommandContext command;
    QCommandLineParser& parser = command.Parser;
    const QCommandLineOption chart(QStringLiteral("chart"), QStringLiteral("Reference chart in the local node."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption system(QStringLiteral("system"),
                                    QStringLiteral("Trading system as \"[index] name\"."), QStringLiteral("TEXT"));
    const QCommandLineOption strategy(QStringLiteral("strategy"),
                                      QStringLiteral("brute, montecarlo, hybrid or smart (default brute)."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption mcSize(QStringLiteral("mc-size"), QStringLiteral("Monte Carlo samples (100)."),
                                    QStringLiteral("N"));
    const QCommandLineOption hybridSize(QStringLiteral("hybrid-size"),
                                        QStringLiteral("Hybrid samples per exhaustive combination (100)."),
                                        QStringLiteral("N"));
    const QCommandLineOption coverage(QStringLiteral("smart-coverage"),
                                      QStringLiteral("Smart Search coverage in percent (5)."), QStringLiteral("R"));
    const QCommandLineOption depth(QStringLiteral("smart-depth"), QStringLiteral("Smart Search iterations (5)."),
                                   QStringLiteral("N"));
    const QCommandLineOption neighbour(QStringLiteral("smart-neighbour"),
                                       QStringLiteral("Smart Search neighbourhood radius (2)."), QStringLiteral("N"));
    const QCommandLineOption picks(QStringLiteral("smart-picks"),
                                   QStringLiteral("Smart Search neighbours per picked case (2)."), QStringLiteral("N"));
    const QCommandLineOption smartStrategy(QStringLiteral("smart-strategy"),
                                           QStringLiteral("Ranking file in the \"Optimizer Strategy\" folder."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption walkForward(QStringLiteral("walk-forward"),
                                         QStringLiteral("none, last:N (days) or from:yyyy-mm-dd."),
                                         QStringLiteral("MODE"));
    const QCommandLineOption dateRange(QStringLiteral("date-range"),
                                       QStringLiteral("Run over FROM..TO (yyyy-mm-dd) only."),
                                       QStringLiteral("FROM..TO"));
    const QCommandLineOption leadDays(QStringLiteral("lead-days"),
                                      QStringLiteral("Days loaded ahead of the date range (5)."), QStringLiteral("N"));
    const QCommandLineOption tick(QStringLiteral("tick-precise"),
                                  QStringLiteral("none, all, last:N or from:yyyy-mm-dd."), QStringLiteral("MODE"));
    const QCommandLineOption noClear(QStringLiteral("keep-results"),
                                     QStringLiteral("Keep recorded results when a run starts."));
    const QCommandLineOption noKeepStats(QStringLiteral("new-stats"),
                                         QStringLiteral("Take the statistics of the first result, not the kept ones."));
    const QCommandLineOption noSyncChart(QStringLiteral("no-sync-chart"),
                                         QStringLiteral("Do not bring node charts in line with the snapshot."));
    const QCommandLineOption noUpdateChart(QStringLiteral("no-update-chart"),
                                           QStringLiteral("Do not take a new snapshot when a run starts."));
    const QCommandLineOption noSyncIndicator(QStringLiteral("no-sync-indicator"),
                                             QStringLiteral("Do not refresh indicator definitions on the nodes."));
    const QCommandLineOption rule(QStringLiteral("rule"), QStringLiteral("A rule (see below); repeatable."),
                                  QStringLiteral("SPEC"));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Replace an existing project and its results."));
    parser.addOptions({chart, system, strategy, mcSize, hybridSize, coverage, depth, neighbour, picks, smartStrategy,
                       walkForward, dateRange, leadDays, tick, noClear, noKeepStats, noSyncChart, noUpdateChart,
                       noSyncIndicator, rule, force});
    parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project file to create."));
    if (const int code = command.Parse(arguments, QStringLiteral("Creates a project.\n\n") + TasRuleSpec::Help(),
                                       false);
        code >= 0)
        return code;
    QString error;
    QString path = command.Path;
    path = TasOptimizerProject::WithProjectExtension(path);

    TOptimizationSetupObject setup;
    setup.Chart = parser.value(chart);
    setup.System = parser.value(system);
    if (setup.Chart.trimmed().isEmpty() || setup.System.trimmed().isEmpty())
        return fail(QStringLiteral("init needs --chart and --system"), Usage);
    const QString strategyName = parser.value(strategy).toLower();
    const QStringList strategies = {QStringLiteral("brute"), QStringLiteral("montecarlo"), QStringLiteral("hybrid"),
                                    QStringLiteral("smart")};
    if (!strategyName.isEmpty()) {
        setup.Strategy = int(strategies.indexOf(strategyName));
        if (setup.Strategy < 0)
            return fail(QStringLiteral("unknown strategy \"%1\"").arg(parser.value(strategy)), Usage);
    }
    auto number = [&](const QCommandLineOption& option, qint64 fallback, qint64 minimum, qint64& value) {
        value = fallback;
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        value = parser.value(option).toLongLong(&ok);
        if (!ok || value < minimum) {
            error = QStringLiteral("--%1 needs a whole number of at least %2").arg(option.names().first()).arg(minimum);
            return false;
        }
        return true;
    };
    qint64 v = 0;
    if (!number(mcSize, 100, 1, setup.MCSize) || !number(hybridSize, 100, 1, setup.HybridSize))
        return fail(error, Usage);
    if (!number(depth, 5, 0, v))
        return fail(error, Usage);
    setup.SmartDepth = int(v);
    if (!number(neighbour, 2, 0, v))
        return fail(error, Usage);
    setup.SmartNeighbour = int(v);
    if (!number(picks, 2, 0, v))
        return fail(error, Usage);
    setup.SmartPicks = int(v);
    if (!number(leadDays, 5, 0, v))
        return fail(error, Usage);
    setup.TimeRangeLead = int(v);
    if (parser.isSet(coverage)) {
        bool ok = false;
        setup.SmartCoverage = parser.value(coverage).toDouble(&ok);
        if (!ok || setup.SmartCoverage < 0)
            return fail(QStringLiteral("--smart-coverage needs a number of at least 0"), Usage);
    }
    setup.SmartStrategy = parser.value(smartStrategy);
    if (setup.SmartStrategy.contains(QLatin1Char('/')))
        return fail(QStringLiteral("--smart-strategy names a file of the \"Optimizer Strategy\" folder"), Usage);

    const QString wf = parser.value(walkForward).toLower();
    if (wf.startsWith(QLatin1String("last:"))) {
        bool ok = false;
        setup.WalkForward = 1;
        setup.WFWFLastN = wf.mid(5).toInt(&ok);
        if (!ok || setup.WFWFLastN <= 0)
            return fail(QStringLiteral("--walk-forward last:N needs a number of days"), Usage);
    } else if (wf.startsWith(QLatin1String("from:"))) {
        setup.WalkForward = 2;
        if (!parseDate(wf.mid(5), setup.WFWFStart))
            return fail(QStringLiteral("--walk-forward from: needs a date yyyy-mm-dd"), Usage);
    } else if (!wf.isEmpty() && wf != QLatin1String("none")) {
        return fail(QStringLiteral("--walk-forward is none, last:N or from:yyyy-mm-dd"), Usage);
    }
    if (parser.isSet(dateRange)) {
        const QStringList parts = parser.value(dateRange).split(QStringLiteral(".."));
        if (parts.size() != 2 || !parseDate(parts[0], setup.TimeRangeFrom) || !parseDate(parts[1], setup.TimeRangeTo)
            || setup.TimeRangeFrom > setup.TimeRangeTo)
            return fail(QStringLiteral("--date-range needs FROM..TO as yyyy-mm-dd..yyyy-mm-dd"), Usage);
        setup.TimeRangeMode = 1;
    }
    const QString tp = parser.value(tick).toLower();
    if (tp == QLatin1String("all")) {
        setup.TickPreciseStyle = 1;
    } else if (tp.startsWith(QLatin1String("last:"))) {
        bool ok = false;
        setup.TickPreciseStyle = 2;
        setup.TickPreciseLastNDays = tp.mid(5).toInt(&ok);
        if (!ok || setup.TickPreciseLastNDays <= 0)
            return fail(QStringLiteral("--tick-precise last:N needs a number of days"), Usage);
    } else if (tp.startsWith(QLatin1String("from:"))) {
        TDateTime day = 0;
        if (!parseDate(tp.mid(5), day))
            return fail(QStringLiteral("--tick-precise from: needs a date yyyy-mm-dd"), Usage);
        setup.TickPreciseStyle = 3;
        setup.TickPreciseFromDate = int(day);
    } else if (!tp.isEmpty() && tp != QLatin1String("none")) {
        return fail(QStringLiteral("--tick-precise is none, all, last:N or from:yyyy-mm-dd"), Usage);
    }
    setup.ClearToStart = !parser.isSet(noClear);
    setup.KeepDef = !parser.isSet(noKeepStats);
    setup.SyncChart = !parser.isSet(noSyncChart);
    setup.UpdateChart = !parser.isSet(noUpdateChart);
    setup.SyncIndicator = !parser.isSet(noSyncIndicator);
    for (const QString& spec : parser.values(rule)) {
        TOptimizationSetupItem item;
        if (!TasRuleSpec::Parse(spec, item, error))
            return fail(QStringLiteral("rule \"%1\": %2").arg(spec, error), Usage);
        setup.AddItem(item);
    }

    if (QFileInfo::exists(path) && !parser.isSet(force))
        return fail(QStringLiteral("%1 exists; --force replaces it and its results").arg(path));
    // A new project starts without results: remove what an earlier project
    // of this name left behind.
    const QString name = QFileInfo(path).completeBaseName();
    const QDir folder = QFileInfo(path).dir();
    for (const QString& extension : {QStringLiteral(".opj"), QStringLiteral(".adb"), QStringLiteral(".snp"),
                                     QStringLiteral(".ssd")})
        QFile::remove(folder.filePath(name + extension));
    command.MakeSession();
    TasOptimizerSession* session = command.Session.get();
    const QString temp = session->Directories().TempDirectory();
    for (const QString& suffix : {QStringLiteral(".adb"), QStringLiteral(".adb-wal"), QStringLiteral(".adb-shm")})
        QFile::remove(QDir(temp).filePath(name + suffix));
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return fail(QStringLiteral("cannot create the folder %1").arg(folder.path()));
    command.Path = path;
    if (const int code = command.Open(); code >= 0)
        return code;
    session->Project().Setup() = setup;
    session->Project().SyncResultsSetup();
    if (!session->Project().SaveProject(false))
        return fail(QStringLiteral("cannot write %1").arg(path));
    out() << "Created " << path << " with " << setup.ItemCount() << " rules." << Qt::endl;
    return Ok;
}

// ---------------------------------------------------------------- show

QStringList ruleRow(const TOptimizationSetupItem& rule, int row, const TasValueFormat& format)
{
    const int kind = rule.OpType;
    const int stepKind = kind == otDate || kind == otTime ? otInteger : kind;
    const TasRuleSequence sequence(rule, format, true);
    return {QString::number(row),
            rule.Signature(),
            rule.Enable ? QStringLiteral("Y") : QStringLiteral("N"),
            rule.Alias,
            rule.Hybrid ? QStringLiteral("Brute Force") : QStringLiteral("Monte Carlo"),
            SetupNames::ItemTypes.value(rule.ItemType),
            rule.ItemId,
            rule.Property,
            rule.PropertyId,
            SetupNames::OpTypes.value(kind),
            SetupNames::OpBys.value(rule.OpBy),
            format.StorageToDisplay(rule.OpStart, kind),
            format.StorageToDisplay(rule.OpLast, kind),
            format.StorageToDisplay(rule.OpInc, stepKind),
            rule.Fixed,
            rule.OpList.join(QLatin1String(" | ")),
            QString::number(sequence.ValueCount())};
}

int showCommand(const QStringList& arguments)
{
    CommandContext command;
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    if (const int code = command.Parse(arguments,
                                       QStringLiteral("Shows a project's setup, rules, run state and snapshot."), true);
        code >= 0)
        return code;
    if (const int code = command.Open(); code >= 0)
        return code;
    TasOptimizerSession* session = command.Session.get();
    TasOptimizerProject& project = session->Project();
    const TOptimizationSetupObject& s = project.Setup();
    const TasValueFormat& format = session->Format();
    QTextStream& o = out();
    o << "Project   " << project.FileName() << '\n';
    o << "Chart     " << s.Chart << '\n' << "System    " << s.System << '\n';
    o << "Strategy  " << strategyNames().value(s.Strategy, QString::number(s.Strategy));
    if (s.Strategy == stMonteCarlo)
        o << ", " << s.MCSize << " samples";
    if (s.Strategy == stHybrid)
        o << ", " << s.HybridSize << " samples per combination";
    if (s.Strategy == stSmartSearch)
        o << ", coverage " << format.RealToDisplay(s.SmartCoverage) << "%, depth " << s.SmartDepth << ", neighbour "
          << s.SmartNeighbour << ", picks " << s.SmartPicks << ", strategy "
          << (s.SmartStrategy.isEmpty() ? QStringLiteral("(default)") : s.SmartStrategy);
    o << '\n';
    o << "Walk-forward  "
      << (s.WalkForward == 1   ? QStringLiteral("last %1 days").arg(s.WFWFLastN)
          : s.WalkForward == 2 ? QStringLiteral("from ") + dateText(s.WFWFStart)
                               : QStringLiteral("none"))
      << '\n';
    o << "Date range    "
      << (s.TimeRangeMode == 1 ? dateText(s.TimeRangeFrom) + QStringLiteral(" to ") + dateText(s.TimeRangeTo)
                                     + QStringLiteral(", %1 lead days").arg(s.TimeRangeLead)
                               : QStringLiteral("the chart's own"))
      << '\n';
    o << "Tick precise  " << s.TickPreciseStyle << '\n';
    o << "Options   clear before start " << yesNo(s.ClearToStart) << ", keep statistics " << yesNo(s.KeepDef)
      << ", sync chart " << yesNo(s.SyncChart) << ", update snapshot " << yesNo(s.UpdateChart)
      << ", sync indicators " << yesNo(s.SyncIndicator) << '\n';
    o << '\n' << "Rules" << '\n';
    QVector<QStringList> rows;
    for (int i = 0; i < s.ItemCount(); ++i)
        rows.append(ruleRow(*s.Item(i), i + 1, format));
    TablePrinter::PrintAligned(o,
                               {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("On"),
                                QStringLiteral("Alias"), QStringLiteral("Hybrid"), QStringLiteral("Class"),
                                QStringLiteral("Id"), QStringLiteral("Property"), QStringLiteral("Id"),
                                QStringLiteral("Op Type"), QStringLiteral("Op By"), QStringLiteral("First"),
                                QStringLiteral("Last"), QStringLiteral("Inc"), QStringLiteral("Fixed"),
                                QStringLiteral("List"), QStringLiteral("Values")},
                               rows);
    const TOptimizationGlobalStateObject& global = project.Global();
    const TOptimizationStateObject& generator = project.Generator();
    o << '\n' << "Run state  "
      << (project.Optimizing ? (project.Suspended ? QStringLiteral("suspended") : QStringLiteral("running"))
                             : QStringLiteral("idle"))
      << ", " << generator.IterationCount << " / " << global.TotalCases << " cases counted, "
      << global.PendingCount() << " pending, last case generated " << yesNo(global.LastIterationComplete) << '\n';
    for (int i = 0; i < global.NodeCount(); ++i) {
        const TOptimizationStateObject& node = *global.Node(i);
        o << "  node " << (node.LocalNode ? QStringLiteral("LOCAL") : node.ComputerName) << ": "
          << node.IterationCount << " cases" << (node.BadNode ? QStringLiteral(", given up") : QString()) << '\n';
    }
    const TasChartSnapshot& snapshot = project.ChartSnapshot();
    o << "Snapshot   " << snapshot.StatusText();
    if (snapshot.Exists)
        o << ", " << snapshot.Lines.size() << " lines";
    o << '\n';
    o << "Results    " << (project.Results().IsOpen() ? QStringLiteral("table open") : QStringLiteral("no table yet"))
      << Qt::endl;
    return Ok;
}

// ---------------------------------------------------------------- analyze

int analyzeCommand(const QStringList& arguments)
{
    CommandContext command;
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    if (const int code = command.Parse(
            arguments, QStringLiteral("Counts the values of every rule and the combinations."), true);
        code >= 0)
        return code;
    if (const int code = command.Open(); code >= 0)
        return code;
    TasOptimizerSession* session = command.Session.get();
    const TOptimizationSetupObject& setup = session->Project().Setup();
    QVector<QStringList> rows;
    qint64 total = 1;
    bool overflow = false;
    for (int i = 0; i < setup.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *setup.Item(i);
        const qint64 count = TasRuleSequence(rule, session->Format()).ValueCount();
        rows.append({QString::number(i + 1), rule.Signature(), rule.Alias,
                     rule.Enable ? QStringLiteral("Y") : QStringLiteral("N"), QString::number(count)});
        if (!rule.Enable)
            continue;
        const qint64 factor = qMax<qint64>(1, count);
        if (total > std::numeric_limits<qint64>::max() / factor)
            overflow = true;
        else
            total *= factor;
    }
    TablePrinter::PrintAligned(out(),
                               {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Alias"),
                                QStringLiteral("On"), QStringLiteral("Values")},
                               rows);
    out() << "Total combinations: " << (overflow ? QStringLiteral("more than 9223372036854775807")
                                                 : QString::number(total))
          << Qt::endl;
    return Ok;
}

// ---------------------------------------------------------------- query

int queryCommand(const QStringList& arguments)
{
    CommandContext command;
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("Comma-separated output (RFC 4180)."));
    command.Parser.addOption(csv);
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    command.Parser.addPositionalArgument(QStringLiteral("SQL"), QStringLiteral("A read-only query over OpResult."));
    if (const int code = command.Parse(arguments, QStringLiteral("Runs a read-only SQL query over the results."), true);
        code >= 0)
        return code;
    const QCommandLineParser& parser = command.Parser;
    if (parser.positionalArguments().size() < 2)
        return fail(QStringLiteral("missing the SQL query"), Usage);
    const QString sql = parser.positionalArguments().mid(1).join(QLatin1Char(' '));
    if (const int code = command.Open(); code >= 0)
        return code;
    TasOptimizerSession* session = command.Session.get();
    QString error;
    TasResultsDatabase& results = session->Project().Results();
    if (!results.IsOpen())
        return fail(QStringLiteral("the project has no results yet"));
    QStringList columns;
    QVector<QStringList> rows;
    if (!results.Query(sql, columns, rows, &error))
        return fail(QStringLiteral("query failed: %1").arg(error));
    // A rule's alias heads its value column, as in the result grids.
    const TOptimizationSetupObject& setup = session->Project().Setup();
    for (QString& column : columns) {
        static const QRegularExpression ruleColumn(QStringLiteral("^Op_(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = ruleColumn.match(column);
        const TOptimizationSetupItem* rule = match.hasMatch() ? setup.Item(match.captured(1).toInt() - 1) : nullptr;
        if (rule && !rule->Alias.isEmpty())
            column = rule->Alias;
    }
    if (parser.isSet(csv))
        TablePrinter::PrintCsv(out(), columns, rows);
    else
        TablePrinter::PrintAligned(out(), columns, rows);
    return Ok;
}

// ---------------------------------------------------------------- run

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

QString statusWord(TasNodeStatus status)
{
    switch (status) {
    case TasNodeStatus::Red:
        return QStringLiteral("given up");
    case TasNodeStatus::Yellow:
        return QStringLiteral("waiting");
    case TasNodeStatus::Green:
        return QStringLiteral("ok");
    default:
        return QString();
    }
}

QString progressLine(const TasProgressFigures& f)
{
    QString line = QStringLiteral("Progress  ") + f.Progress + QStringLiteral("  ") + f.Percent + QStringLiteral("  ")
        + f.Speed;
    if (!f.Completion.isEmpty())
        line += QStringLiteral("  ETTC ") + f.Completion.trimmed();
    for (const TasNodeProgressRow& node : f.Nodes) {
        line += QStringLiteral("  [") + node.Node + QLatin1Char(' ') + node.TotalCases + QLatin1Char(' ')
            + statusWord(node.Status);
        if (!node.StatusText.isEmpty())
            line += QLatin1Char(' ') + node.StatusText;
        line += QLatin1Char(' ') + node.Speed + QLatin1Char(']');
    }
    return line;
}

int runCommand(const QStringList& arguments)
{
    CommandContext command;
    QCommandLineParser& parser = command.Parser;
    const QCommandLineOption node(QStringLiteral("node"),
                                  QStringLiteral("A network node NAME=ADDRESS:PORT; repeatable."),
                                  QStringLiteral("NODE"));
    const QCommandLineOption excludeLocal(QStringLiteral("exclude-local"),
                                          QStringLiteral("The local node takes no part."));
    const QCommandLineOption discover(QStringLiteral("discover"),
                                      QStringLiteral("Listen for node announcements for SECONDS first; every node "
                                                     "heard takes part."),
                                      QStringLiteral("SECONDS"));
    const QCommandLineOption cpu(QStringLiteral("cpu-level"),
                                 QStringLiteral("CPU level 0..20 (run tick 1050 ms .. 50 ms); default: settings."),
                                 QStringLiteral("N"));
    const QCommandLineOption tcp(QStringLiteral("tcp-port"),
                                 QStringLiteral("TCP port of the local node (stored in NETWORK.INI)."),
                                 QStringLiteral("PORT"));
    const QCommandLineOption udp(QStringLiteral("udp-port"),
                                 QStringLiteral("UDP port for announcements (stored in NETWORK.INI)."),
                                 QStringLiteral("PORT"));
    const QCommandLineOption failureWindow(QStringLiteral("failure-window"),
                                           QStringLiteral("Milliseconds a node may fail before it is given up "
                                                          "(60000)."),
                                           QStringLiteral("MS"));
    const QCommandLineOption progressEvery(QStringLiteral("progress-every"),
                                           QStringLiteral("Seconds between progress lines (2)."),
                                           QStringLiteral("SECONDS"));
    const QCommandLineOption localName(QStringLiteral("local-name"),
                                       QStringLiteral("This computer's name as the nodes know it (default: the host "
                                                      "name)."),
                                       QStringLiteral("NAME"));
    parser.addOptions({node, excludeLocal, discover, cpu, tcp, udp, failureWindow, progressEvery, localName});
    parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    if (const int code = command.Parse(arguments,
                                       QStringLiteral("Starts a run, or resumes a suspended one, and returns when it "
                                                      "completes.\nCtrl+C or SIGTERM suspends the run and saves the "
                                                      "project."),
                                       true);
        code >= 0)
        return code;
    QString error;
    auto intOption = [&](const QCommandLineOption& option, int minimum, int maximum, int& value) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        value = parser.value(option).toInt(&ok);
        if (!ok || value < minimum || value > maximum) {
            error = QStringLiteral("--%1 needs a whole number from %2 to %3")
                        .arg(option.names().first())
                        .arg(minimum)
                        .arg(maximum);
            return false;
        }
        return true;
    };
    int window = 60000, every = 2, seconds = 0, cpuLevel = -1, tcpPort = 0, udpPort = 0;
    if (!intOption(failureWindow, 0, 86400000, window) || !intOption(progressEvery, 1, 3600, every)
        || !intOption(discover, 0, 3600, seconds) || !intOption(cpu, 0, CpuLevel::Maximum, cpuLevel)
        || !intOption(tcp, 1, 65535, tcpPort) || !intOption(udp, 1, 65535, udpPort))
        return fail(error, Usage);
    struct NodeArgument {
        QString name, address;
        int port;
    };
    QList<NodeArgument> nodes;
    for (const QString& spec : parser.values(node)) {
        const qsizetype eq = spec.indexOf(QLatin1Char('='));
        const qsizetype colon = spec.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int port = colon > eq ? spec.mid(colon + 1).toInt(&ok) : 0;
        if (eq <= 0 || colon <= eq + 1 || !ok || port <= 0 || port > 65535)
            return fail(QStringLiteral("--node needs NAME=ADDRESS:PORT, not \"%1\"").arg(spec), Usage);
        nodes.append({spec.left(eq).trimmed(), spec.mid(eq + 1, colon - eq - 1).trimmed(), port});
    }

    command.MakeSession(parser.value(localName).trimmed(), window);
    TasOptimizerSession* session = command.Session.get();
    if (tcpPort > 0)
        session->Network().SetTcpPort(tcpPort);
    if (udpPort > 0) {
        session->Network().SetUdpPort(udpPort);
        session->Listener().SetListenPort(udpPort);
    }
    if (cpuLevel >= 0)
        session->ApplyCpuLevel(cpuLevel);
    ConsoleLogSink sink;
    session->Log().AddSink(&sink);
    if (const int code = command.Open(); code >= 0) {
        session->Log().RemoveSink(&sink);
        return code;
    }

    TasNodeSelection& selection = session->Selection();
    if (seconds > 0) {
        out() << "Listening for node announcements on UDP port " << session->Network().UdpPort() << " for "
              << seconds << " s ..." << Qt::endl;
        if (!session->Listener().IsListening())
            session->Listener().ToggleListener();
        TasOptimizerSession::Wait(seconds * 1000);
        selection.Refresh();
        out() << "Heard " << selection.VisibleNodes().size() << " nodes." << Qt::endl;
    }
    if (seconds > 0 || !nodes.isEmpty() || parser.isSet(excludeLocal)) {
        selection.SetEnabled(true);
        selection.SetAllVisible(seconds > 0);
        selection.SetUseLocal(!parser.isSet(excludeLocal));
        for (const NodeArgument& n : nodes)
            selection.AddCustom(n.name, n.address, n.port);
    }

    // Signals suspend the run; the loop then saves and ends.
    bool interrupted = false;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    TasRunController& run = session->Run();
    QEventLoop loop;
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        if (interrupted)
            return;
        interrupted = true;
        out() << "Suspending the run ..." << Qt::endl;
        run.Suspend();
        QTimer::singleShot(0, &loop, [&] {
            if (!run.IsRunning() || run.IsSuspended())
                loop.quit();
        });
    });
    QObject::connect(session, &TasOptimizerSession::RunStateChanged, &loop, [&] {
        if (!run.IsRunning() || run.IsSuspended())
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &loop, [&] {
        if (run.IsRunning() && !run.IsSuspended())
            out() << progressLine(run.Progress().Update(session->Project().Generator(), session->Project().Global(),
                                                        DateTime::Now(), TasOptimizerSession::TickCount()))
                  << Qt::endl;
    });
    progress.start(every * 1000);

    if (run.IsRunning()) {
        if (!run.IsSuspended())
            run.Suspend();
        run.Resume();
    } else {
        run.Start();
    }
    if (run.IsRunning() && !run.IsSuspended())
        loop.exec();
    progress.stop();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    const bool started = run.IsRunning() || session->Project().Global().TotalCases > 0
        || session->Project().Generator().IterationCount > 0;
    TasOptimizerProject& project = session->Project();
    project.Optimizing = run.IsRunning();
    project.Suspended = run.IsSuspended();
    project.SaveProject(false);
    session->Settings().Save(session->Directories().SettingsFile(), project.FileName());
    session->Log().RemoveSink(&sink);
    if (signalPipe[0] >= 0) {
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    if (run.IsRunning() && run.IsSuspended()) {
        out() << "Run suspended; project saved in " << project.FileName() << ". Run again to resume." << Qt::endl;
        return interrupted ? Suspended : NoNodeWorks;
    }
    if (!started)
        return fail(QStringLiteral("the run did not start (see the lines above)"));
    out() << "Project saved in " << project.FileName() << Qt::endl;
    return Ok;
}

} // namespace

QString Help()
{
    return QStringLiteral(
        "Usage: paramora-cli COMMAND PROJECT.opj [options]\n"
        "\n"
        "Optimizes the parameters of a trading system on Quorvanta nodes (quorvanta-node)\n"
        "and keeps every case's statistics in the project's results database.\n"
        "\n"
        "Commands:\n"
        "  init PROJECT.opj     create a project (chart, system, strategy, options, rules)\n"
        "  show PROJECT.opj     print setup, rules, run state and snapshot\n"
        "  run PROJECT.opj      start a run, or resume a suspended one, until it completes\n"
        "  query PROJECT.opj SQL  run a read-only SQL query over the results (--csv)\n"
        "  analyze PROJECT.opj  print the values per rule and the total combinations\n"
        "\n"
        "Every command takes --data-dir DIR (where config/NETWORK.INI, config/Paramora.ini\n"
        "and temp/ live), --yes / --no (answer every question), and --help.\n"
        "Exit codes: 0 done, 1 failed, 2 wrong usage, 3 run suspended by a signal,\n"
        "4 run suspended because no node works.\n"
        "\n")
        + TasRuleSpec::Help();
}

int Run(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments[1] == QLatin1String("--help") || arguments[1] == QLatin1String("-h")
        || arguments[1] == QLatin1String("help")) {
        out() << Help();
        return arguments.size() < 2 ? Usage : Ok;
    }
    const QString command = arguments[1];
    QStringList rest = arguments;
    rest.removeAt(1);
    if (command == QLatin1String("init"))
        return initCommand(rest);
    if (command == QLatin1String("show"))
        return showCommand(rest);
    if (command == QLatin1String("run"))
        return runCommand(rest);
    if (command == QLatin1String("query"))
        return queryCommand(rest);
    if (command == QLatin1String("analyze"))
        return analyzeCommand(rest);
    return fail(QStringLiteral("unknown command \"%1\" (try --help)").arg(command), Usage);
}

} // namespace CliCommands

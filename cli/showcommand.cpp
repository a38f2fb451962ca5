/*
 * Prints a readable report of one project for the show command. ShowCommand parses the arguments
 * and opens the project for reading, then passes the setup and the session's value format to
 * printSetup, and the project to printRunState. printSetup writes the chart, system, strategy,
 * walk-forward, date range and option flags, then a table with one row per rule. printRunState
 * adds the stored run state with one line per node, the chart snapshot and the results status.
 * Both write to the same Out() stream, so the sections appear in call order.
 */
#include "cli/clicommands.h"
#include "cli/commandcontext.h"
#include "cli/tableprinter.h"
#include "engine/rulecells.h"
#include "engine/rulesequence.h"

namespace CliCommands {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString dateText(TDateTime value)
{
    // A zero TDateTime counts as no date and prints "-"; any other value prints only its date part
    // in ISO form.
    return value == 0 ? QStringLiteral("-") : DateTime::ToDate(value).toString(Qt::ISODate);
}

QString strategyText(const TOptimizationSetupObject& s, const TasValueFormat& format)
{
    static const QStringList names = {QStringLiteral("Brute Force"), QStringLiteral("Monte Carlo"),
                                      QStringLiteral("Hybrid"), QStringLiteral("Smart Search")};
    // Strategy indexes the list of names; a value outside 0 to 3 prints as its number, e.g. 7
    // prints "7".
    QString text = names.value(s.Strategy, QString::number(s.Strategy));
    if (s.Strategy == stMonteCarlo)
        text += QStringLiteral(", %1 samples").arg(s.MCSize);
    if (s.Strategy == stHybrid)
        text += QStringLiteral(", %1 samples per combination").arg(s.HybridSize);
    // Coverage goes through the value format so it reads as in the editors; an empty SmartStrategy
    // prints "(default)".
    if (s.Strategy == stSmartSearch)
        text += QStringLiteral(", coverage %1%, depth %2, neighbour %3, picks %4, strategy %5")
                    .arg(format.RealToDisplay(s.SmartCoverage))
                    .arg(s.SmartDepth)
                    .arg(s.SmartNeighbour)
                    .arg(s.SmartPicks)
                    .arg(s.SmartStrategy.isEmpty() ? QStringLiteral("(default)") : s.SmartStrategy);
    return text;
}

QStringList ruleRow(const TOptimizationSetupItem& rule, int row, const TasValueFormat& format)
{
    // The On, Hybrid, operation and range cells come from TasRuleCells, so they read as in the
    // rule grid; the Values column is the count the rule's TasRuleSequence yields.
    const TasRuleCells shown = TasRuleCells::Of(rule, format);
    const TasRuleSequence sequence(rule, format, true);
    // These cells must stay in the order of the header list in printSetup; a new column goes into
    // both.
    return {QString::number(row),
            rule.Signature(),
            shown.On,
            rule.Alias,
            shown.Hybrid,
            SetupNames::ItemTypes.value(rule.ItemType),
            rule.ItemId,
            rule.Property,
            rule.PropertyId,
            shown.OpType,
            shown.OpBy,
            shown.First,
            shown.Last,
            shown.Inc,
            rule.Fixed,
            rule.OpList.join(QLatin1String(" | ")),
            QString::number(sequence.ValueCount())};
}

void printSetup(QTextStream& o, const TOptimizationSetupObject& s, const TasValueFormat& format)
{
    o << "Chart     " << s.Chart << '\n' << "System    " << s.System << '\n';
    o << "Strategy  " << strategyText(s, format) << '\n';
    // WalkForward 1 prints the last-N-days form, 2 the from-date form, and any other value prints
    // "none".
    o << "Walk-forward  "
      << (s.WalkForward == 1   ? QStringLiteral("last %1 days").arg(s.WFWFLastN)
          : s.WalkForward == 2 ? QStringLiteral("from ") + dateText(s.WFWFStart)
                               : QStringLiteral("none"))
      << '\n';
    // Only TimeRangeMode 1 prints an explicit range with its lead days; any other mode prints "the
    // chart's own".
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
    // Rules are numbered from 1 for the reader while Item is indexed from 0.
    for (int i = 0; i < s.ItemCount(); ++i)
        rows.append(ruleRow(*s.Item(i), i + 1, format));
    // Columns whose filled cells are all numbers, such as # and Values, come out aligned to the
    // right.
    TablePrinter::PrintAligned(o,
                               {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("On"),
                                QStringLiteral("Alias"), QStringLiteral("Hybrid"), QStringLiteral("Class"),
                                QStringLiteral("Id"), QStringLiteral("Property"), QStringLiteral("Id"),
                                QStringLiteral("Op Type"), QStringLiteral("Op By"), QStringLiteral("First"),
                                QStringLiteral("Last"), QStringLiteral("Inc"), QStringLiteral("Fixed"),
                                QStringLiteral("List"), QStringLiteral("Values")},
                               rows);
}

void printRunState(QTextStream& o, TasOptimizerProject& project)
{
    const TOptimizationGlobalStateObject& global = project.Global();
    const TOptimizationStateObject& generator = project.Generator();
    // Suspended shows only when Optimizing is set, so a suspended flag on an idle project prints
    // "idle".
    o << '\n' << "Run state  "
      << (project.Optimizing ? (project.Suspended ? QStringLiteral("suspended") : QStringLiteral("running"))
                             : QStringLiteral("idle"))
      << ", " << generator.IterationCount << " / " << global.TotalCases << " cases counted, "
      << global.PendingCount() << " pending, last case generated " << yesNo(global.LastIterationComplete) << '\n';
    for (int i = 0; i < global.NodeCount(); ++i) {
        const TOptimizationStateObject& node = *global.Node(i);
        // The local node is labelled LOCAL instead of its computer name; BadNode adds "given up".
        o << "  node " << (node.LocalNode ? QStringLiteral("LOCAL") : node.ComputerName) << ": "
          << node.IterationCount << " cases" << (node.BadNode ? QStringLiteral(", given up") : QString()) << '\n';
    }
    const TasChartSnapshot& snapshot = project.ChartSnapshot();
    o << "Snapshot   " << snapshot.StatusText();
    // The line count is printed only for a snapshot that exists.
    if (snapshot.Exists)
        o << ", " << snapshot.Lines.size() << " lines";
    o << '\n';
    const TasResultsDatabase& results = project.Results();
    // An open table comes first, then a missing table, which prints "no table yet"; any other
    // condition prints the database's own problem text.
    o << "Results    "
      << (results.IsOpen()                                                            ? QStringLiteral("table open")
          : results.ResultsCondition() == TasResultsDatabase::Condition::NoTable ? QStringLiteral("no table yet")
                                                                                  : results.Problem())
      << Qt::endl;
}

} // namespace

int ShowCommand(const QStringList& arguments)
{
    TasCommandContext command;
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    if (const int code = command.Parse(arguments, QStringLiteral("Shows a project's setup, rules, run state and snapshot."),
                                       true);
        code != Continue)
        return code;
    // Any code other than Continue means the project could not be opened and is returned as it is.
    if (const int code = command.OpenForReading(); code != Continue)
        return code;
    TasOptimizerProject& project = command.Session->Project();
    QTextStream& o = Out();
    o << "Project   " << project.FileName() << '\n';
    printSetup(o, project.Setup(), command.Session->Format());
    printRunState(o, project);
    return Ok;
}

} // namespace CliCommands

/*
 * Runs the query command. It reads the project path and the SQL, opens the project for reading,
 * and runs the SQL over the results database through TasResultTextTable. It then renames Op_N
 * columns to their rules' aliases and prints either an aligned table or CSV. Each failure returns
 * its exit code through Fail.
 */
#include "cli/clicommands.h"
#include "cli/commandcontext.h"
#include "cli/tableprinter.h"
#include "results/resulttexttable.h"

#include <QRegularExpression>

namespace CliCommands {

namespace {

// A rule's alias heads its value column, as in the result grids.
void headWithAliases(QStringList& columns, const TOptimizationSetupObject& setup)
{
    // Op_N counts rules from 1 while setup items count from 0, so Op_3 heads item 2's values. A
    // column whose item comes back null or has no alias keeps its name.
    static const QRegularExpression ruleColumn(QStringLiteral("^Op_(\\d+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (QString& column : columns) {
        const QRegularExpressionMatch match = ruleColumn.match(column);
        const TOptimizationSetupItem* rule = match.hasMatch() ? setup.Item(match.captured(1).toInt() - 1) : nullptr;
        if (rule && !rule->Alias.isEmpty())
            column = rule->Alias;
    }
}

} // namespace

int QueryCommand(const QStringList& arguments)
{
    TasCommandContext command;
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("Comma-separated output (RFC 4180) with every digit; without it, cells read as the "
                                                                   "result grids show them."));
    command.Parser.addOption(csv);
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    command.Parser.addPositionalArgument(QStringLiteral("SQL"), QStringLiteral("A read-only query over OpResult."));
    if (const int code = command.Parse(arguments, QStringLiteral("Runs a read-only SQL query over the results."), true);
        code != Continue)
        return code;
    if (command.Parser.positionalArguments().size() < 2)
        return Fail(QStringLiteral("missing the SQL query"), Usage);
    // Everything after the project path is joined with spaces. A query the shell split into
    // several words, such as SELECT * FROM OpResult given as four arguments, therefore still
    // becomes one string.
    const QString sql = command.Parser.positionalArguments().mid(1).join(QLatin1Char(' '));
    if (const int code = command.OpenForReading(); code != Continue)
        return code;
    TasOptimizerProject& project = command.Session->Project();
    TasResultsDatabase& results = project.Results();
    // A missing results table gets its own plain message. Any other closed state reports the
    // database's own problem text.
    if (!results.IsOpen())
        return Fail(results.ResultsCondition() == TasResultsDatabase::Condition::NoTable
                        ? QStringLiteral("the project has no results yet")
                        : results.Problem(),
                    Failed);
    // People read the table as the result grids show it; a CSV file goes to
    // other programs, which want every digit.
    const bool toCsv = command.Parser.isSet(csv);
    TasResultTextTable table;
    QString error;
    if (!table.Read(results, sql, toCsv ? TasResultTextTable::Numbers::Full : TasResultTextTable::Numbers::AsGrids,
                    &error))
        return Fail(QStringLiteral("query failed: %1").arg(error), Failed);
    QStringList columns = table.Columns();
    headWithAliases(columns, project.Setup());
    if (toCsv)
        TablePrinter::PrintCsv(Out(), columns, table.Rows());
    else
        TablePrinter::PrintAligned(Out(), columns, table.Rows());
    return Ok;
}

} // namespace CliCommands

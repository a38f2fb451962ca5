#include "cli/clicommands.h"
#include "cli/commandcontext.h"
#include "cli/tableprinter.h"

#include <QRegularExpression>

namespace CliCommands {

namespace {

// A rule's alias heads its value column, as in the result grids.
void headWithAliases(QStringList& columns, const TOptimizationSetupObject& setup)
{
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
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("Comma-separated output (RFC 4180)."));
    command.Parser.addOption(csv);
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    command.Parser.addPositionalArgument(QStringLiteral("SQL"), QStringLiteral("A read-only query over OpResult."));
    if (const int code = command.Parse(arguments, QStringLiteral("Runs a read-only SQL query over the results."), true);
        code != Continue)
        return code;
    if (command.Parser.positionalArguments().size() < 2)
        return Fail(QStringLiteral("missing the SQL query"), Usage);
    const QString sql = command.Parser.positionalArguments().mid(1).join(QLatin1Char(' '));
    if (const int code = command.OpenForReading(); code != Continue)
        return code;
    TasOptimizerProject& project = command.Session->Project();
    TasResultsDatabase& results = project.Results();
    if (!results.IsOpen())
        return Fail(results.ResultsCondition() == TasResultsDatabase::Condition::NoTable
                        ? QStringLiteral("the project has no results yet")
                        : results.Problem(),
                    Failed);
    QStringList columns;
    QVector<QStringList> rows;
    QString error;
    if (!results.Query(sql, columns, rows, &error))
        return Fail(QStringLiteral("query failed: %1").arg(error), Failed);
    headWithAliases(columns, project.Setup());
    if (command.Parser.isSet(csv))
        TablePrinter::PrintCsv(Out(), columns, rows);
    else
        TablePrinter::PrintAligned(Out(), columns, rows);
    return Ok;
}

} // namespace CliCommands

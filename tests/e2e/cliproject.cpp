/*
 * Builds paramora-cli command lines for one project in a temporary directory and runs them through
 * RunCli. Every command carries Common's data directory inside that same temporary directory, so
 * no two CliProject objects share a project or its data. Query splits the CSV output into a header
 * and rows, Count builds on Query, and Init must run before any other command.
 */
#include "tests/e2e/cliproject.h"

#include <gtest/gtest.h>

namespace e2e {

QStringList CliProject::Common() const
{
    // The data directory sits beside P.opj inside the temporary directory, so it goes away with
    // the project.
    return { QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data")) };
}

CliResult CliProject::Init(const QStringList& options)
{
    QStringList arguments = { QStringLiteral("init"), Path() };
    arguments += Common();
    // The chart and system are fixed; caller options come last.
    arguments += { QStringLiteral("--chart"), QStringLiteral("SYN1 MA Cross"), QStringLiteral("--system"),
        QStringLiteral("[1] MA Cross") };
    arguments += options;
    return RunCli(arguments);
}

QStringList CliProject::RunArguments(
    const NodeProcess& local, const QList<const NodeProcess*>& remotes, const QStringList& extra) const
{
    QStringList arguments = { QStringLiteral("run"), Path() };
    arguments += Common();
    arguments += { QStringLiteral("--tcp-port"), QString::number(local.Port()), QStringLiteral("--cpu-level"),
        QStringLiteral("20"), QStringLiteral("--yes"), QStringLiteral("--local-name"), QStringLiteral("E2E"),
        QStringLiteral("--progress-every"), QStringLiteral("1") };
    int n = 0;
    for (const NodeProcess* remote : remotes)
        arguments += { QStringLiteral("--node"), QStringLiteral("REMOTE%1=127.0.0.1:%2").arg(++n).arg(remote->Port()) };
    return arguments + extra;
}

QVector<QStringList> CliProject::Query(const QString& sql, QStringList* header) const
{
    QStringList arguments = { QStringLiteral("query"), Path() };
    arguments += Common();
    arguments += { QStringLiteral("--csv"), sql };
    const CliResult result = RunCli(arguments);
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    QVector<QStringList> rows;
    // The CSV lines end in CRLF, and empty lines are skipped. The first line is the header, even
    // when no rows follow.
    QStringList lines = result.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) {
        if (header)
            *header = lines.first().split(QLatin1Char(','));
        lines.removeFirst();
    }
    for (const QString& line : lines)
        rows.append(line.split(QLatin1Char(',')));
    return rows;
}

qint64 CliProject::Count(const QString& where) const
{
    const auto rows = Query(QStringLiteral("Select Count(*) From OpResult ") + where);
    // -1 when the query printed no data row.
    return rows.isEmpty() ? -1 : rows.first().value(0).toLongLong();
}

QString CliProject::Show() const
{
    QStringList arguments = { QStringLiteral("show"), Path() };
    arguments += Common();
    return RunCli(arguments).Out;
}

} // namespace e2e

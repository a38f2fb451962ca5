/*
 * Sends the command word to its command function and holds the usage text shown for help or for a
 * missing command, with the rule specification help of TasRuleSpec appended.
 */
#include "cli/clicommands.h"

#include "cli/commandcontext.h"
#include "cli/rulespec.h"

namespace CliCommands {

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
        "Exit codes: 0 done, 1 failed, 2 wrong usage, 3 run suspended (or its start\n"
        "called off) by a signal, 4 run suspended because no node works.\n"
        "`run` ends with the number of lost cases (cases that went wrong twice on nodes\n"
        "that still answered: refused values, statistics that could not be fetched;\n"
        "each is named in the run log).\n"
        "\n")
        + TasRuleSpec::Help();
}

int Run(const QStringList& arguments)
{
    // arguments[0] is the program. A missing command word prints the help and exits with Usage; an
    // explicit help word prints it and exits with Ok.
    if (arguments.size() < 2 || arguments[1] == QLatin1String("--help") || arguments[1] == QLatin1String("-h")
        || arguments[1] == QLatin1String("help")) {
        Out() << Help();
        return arguments.size() < 2 ? Usage : Ok;
    }
    const QString command = arguments[1];
    QStringList rest = arguments;
    // Only the command word is removed: arguments[0] stays first because QCommandLineParser::parse
    // takes the first element as the program name and skips it.
    rest.removeAt(1);
    using Command = int (*)(const QStringList&);
    static const QList<QPair<QString, Command>> commands = {
        {QStringLiteral("init"), &InitCommand},   {QStringLiteral("show"), &ShowCommand},
        {QStringLiteral("run"), &RunCommand},     {QStringLiteral("query"), &QueryCommand},
        {QStringLiteral("analyze"), &AnalyzeCommand},
    };
    // Names are matched exactly and case-sensitively in table order, so "Run" is an unknown
    // command.
    for (const auto& [name, run] : commands)
        if (command == name)
            return run(rest);
    // An unknown command word is a usage error (exit 2), not a failure (exit 1).
    return Fail(QStringLiteral("unknown command \"%1\" (try --help)").arg(command), Usage);
}

} // namespace CliCommands

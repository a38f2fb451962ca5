/*
 * Parses the desktop program's command line into a TasStartupArguments in one pass over the
 * arguments after the program name. It collects a project file, directory switches rewritten as
 * "-DL DIR" pairs for the directory object, network nodes, and the help and debug-tools flags.
 * Parsing never stops at a bad argument: it sets Error, and a later mistake overwrites an earlier
 * one, so only the last is reported.
 */
#include "gui/app/startuparguments.h"

namespace {

// True for a DL switch in either prefix and any letter case: "/dl" and "-Dl" pass; "-DLX", "DL"
// and "-" do not.
bool isDlSwitch(const QString& argument)
{
    if (argument.size() < 2 || (argument[0] != QLatin1Char('-') && argument[0] != QLatin1Char('/')))
        return false;
    return argument.mid(1).compare(QLatin1String("DL"), Qt::CaseInsensitive) == 0;
}

} // namespace

TasStartupArguments TasStartupArguments::Parse(const QStringList& arguments)
{
    TasStartupArguments parsed;
    // The program name comes first so the directory object sees a normal argument list; value()
    // gives an empty string for an empty list.
    parsed.DirectoryArguments.append(arguments.value(0));
    const QString dataDir = QStringLiteral("--data-dir");
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            parsed.Help = true;
        } else if (argument == QLatin1String("--debug-tools")) {
            parsed.DebugTools = true;
        } else if (argument == dataDir || isDlSwitch(argument)) {
            if (i + 1 >= arguments.size()) {
                // A DL switch without a directory is ignored, as the
                // directory object does; the long option is a mistake.
                if (argument == dataDir)
                    parsed.Error = QStringLiteral("--data-dir needs a directory");
                // The dangling switch is skipped but the loop goes on, so the arguments before it
                // still count.
                continue;
            }
            parsed.DirectoryArguments << QStringLiteral("-DL") << arguments[++i];
        } else if (argument == QLatin1String("--node")) {
            // A missing spec reads as an empty string and falls into the error below. The colon
            // search runs from the end, so "n=::1:80" gives address "::1" and port 80.
            const QString spec = arguments.value(++i);
            const qsizetype eq = spec.indexOf(QLatin1Char('='));
            const qsizetype colon = spec.lastIndexOf(QLatin1Char(':'));
            bool ok = false;
            const int port = colon > eq ? spec.mid(colon + 1).toInt(&ok) : 0;
            // For "n=h:5000", eq is 1 and colon is 3, so the node is ("n", "h", 5000). "=h:1"
            // fails on an empty name, "n=:1" on an empty address, and "n:1=h" because its only
            // colon comes before '='.
            if (eq <= 0 || colon <= eq + 1 || !ok || port <= 0 || port > 65535)
                parsed.Error = QStringLiteral("--node needs NAME=ADDRESS:PORT, not \"%1\"").arg(spec);
            else
                parsed.Nodes.append({spec.left(eq).trimmed(), spec.mid(eq + 1, colon - eq - 1).trimmed(), port});
        } else if (argument.startsWith(dataDir + QLatin1Char('='))) {
            parsed.DirectoryArguments << QStringLiteral("-DL") << argument.mid(dataDir.size() + 1);
        } else if (argument.startsWith(QLatin1String("--")) || (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)) {
            parsed.Error = QStringLiteral("unknown option %1").arg(argument);
        } else if (parsed.Project.isEmpty()) {
            parsed.Project = argument;
        } else {
            parsed.Error = QStringLiteral("only one project file can be opened (%1, %2)").arg(parsed.Project, argument);
        }
    }
    return parsed;
}

QString TasStartupArguments::Usage()
{
    return QStringLiteral(
        "Usage: paramora [PROJECT.opj] [--data-dir DIR] [--node NAME=ADDRESS:PORT ...]\n"
        "                [--debug-tools]\n"
        "\n"
        "Opens the optimizer window, with PROJECT.opj open when it is given (a name\n"
        "that does not exist starts a new project of that name).\n"
        "\n"
        "  --data-dir DIR  the data directory (also /DL DIR): config/Paramora.ini,\n"
        "                  config/NETWORK.INI, temp/ and \"Optimizer Project\"/ live there;\n"
        "                  it must exist\n"
        "  --node NAME=ADDRESS:PORT\n"
        "                  a network node that takes part in runs beside the local\n"
        "                  node (repeatable)\n"
        "  --debug-tools   shows \"Debug Tools\" in the Tool menu: the debug window\n"
        "                  that brings one network node's copy of the chart in line\n"
        "                  with the chart snapshot\n"
        "  --help          this text\n");
}

/*
 * Takes the program from its command line to the end of the event loop. The arguments are parsed
 * twice: once inside StartupProblem, which checks them and the data directory, and once in Run. A
 * help request prints the usage and returns 0. A startup problem is written to stderr and shown in
 * a dialog, and Run returns 1. Otherwise Run creates, in this order, the worker threads, the
 * message dialog, the main window and the program's other windows. It then applies any nodes from
 * the command line, shows the window, opens a given project and runs the event loop. All of these
 * are locals of Run, so they are destroyed in reverse order once the loop returns.
 */
#include "gui/app/paramoraapplication.h"

#include "app/directorycontrol.h"
#include "gui/app/programwindows.h"
#include "gui/app/startuparguments.h"
#include "gui/common/cwmessagedlgform.h"
#include "gui/common/programfont.h"
#include "gui/main/optimizerform.h"
#include "threads/workerthreads.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace ParamoraApplication {

namespace {

// The other parts of the program plug their windows into the main window
// here (result views, rule editors ...).
void wireWindows(TOptimizerForm& form)
{
    TasMainWindowHooks hooks = form.Hooks();
    form.SetHooks(hooks);
}

} // namespace

// A parse error is reported together with the usage text before any directory is resolved. The
// data directory is checked only when an override was given, so a missing default directory is not
// a problem here.
QString StartupProblem(const QStringList& arguments)
{
    const TasStartupArguments parsed = TasStartupArguments::Parse(arguments);
    if (!parsed.Error.isEmpty())
        return parsed.Error + QStringLiteral("\n\n") + TasStartupArguments::Usage();
    TDirectoryControl directories;
    directories.ResolveStartup(parsed.DirectoryArguments);
    if (directories.OverrideGiven() && !QFileInfo(directories.DataDirectory()).isDir())
        return QStringLiteral("The data directory \"%1\" does not exist. Create it, or start Paramora with another "
                              "--data-dir.")
            .arg(QDir::toNativeSeparators(directories.DataDirectory()));
    return {};
}

int Run(const QStringList& arguments)
{
    const TasStartupArguments parsed = TasStartupArguments::Parse(arguments);
    if (parsed.Help) {
        QTextStream(stdout) << TasStartupArguments::Usage();
        return 0;
    }
    // The font is set before any widget exists, so every window created later starts with it.
    QApplication::setFont(ProgramFont::Standard());
    // The worker threads exist before any window and end after the last.
    TasWorkerThreads threads;
    TCWMessageDlgForm messages;
    if (const QString problem = StartupProblem(arguments); !problem.isEmpty()) {
        QTextStream(stderr) << "paramora: " << problem << Qt::endl;
        messages.ShowMessageDialog(problem, MessageType::Error, MessageButton::OK);
        return 1;
    }

    TasOptimizerSession::Options options;
    options.Arguments = parsed.DirectoryArguments;
    options.BaseDirectory = QCoreApplication::applicationDirPath();
    TOptimizerForm form(options, messages);
    // From here on, message dialogs use the main window as their default owner.
    messages.SetDefaultOwner(&form);
    // Nodes named on the command line switch the node selection on with SetAllVisible(false) and
    // SetUseLocal(true), then each is added as a custom node with its name, address and port.
    if (!parsed.Nodes.isEmpty()) {
        TasNodeSelection& selection = form.Session().Selection();
        selection.SetEnabled(true);
        selection.SetAllVisible(false);
        selection.SetUseLocal(true);
        for (const TasStartupArguments::Node& node : parsed.Nodes)
            selection.AddCustom(node.Name, node.Address, node.Port);
    }
    // The node and chart windows, made before the window shows and gone
    // before it.
    TasProgramWindows windows(form, messages);
    wireWindows(form);
    form.SetDebugToolsVisible(parsed.DebugTools);
    form.show();
    // The project opens only after TasProgramWindows has installed its hooks, so ProjectChanged
    // and the report windows are ready while it loads.
    if (!parsed.Project.isEmpty())
        form.OpenProject(parsed.Project);
    return QApplication::exec();
}

} // namespace ParamoraApplication

#include "cli/clicommands.h"
#include "cli/commandcontext.h"
#include "cli/interruptwatcher.h"
#include "cli/progressline.h"
#include "cli/runoptions.h"
#include "ui/runlogsink.h"

#include <QEventLoop>
#include <QTimer>

namespace CliCommands {

namespace {

// Prints every run log line as it is added, while it lives.
class ConsoleLogSink final : public TasRunLogSink {
public:
    explicit ConsoleLogSink(TasRunLog& log)
        : m_log(log)
    {
        m_log.AddSink(this);
    }
    ~ConsoleLogSink() override { m_log.RemoveSink(this); }
    void LogLineAdded(const QString& line) override { Out() << line << Qt::endl; }

private:
    TasRunLog& m_log;
};

void applySettings(TasOptimizerSession& session, const TasRunSettings& settings)
{
    if (settings.TcpPort > 0)
        session.Network().SetTcpPort(settings.TcpPort);
    if (settings.UdpPort > 0) {
        session.Network().SetUdpPort(settings.UdpPort);
        session.Listener().SetListenPort(settings.UdpPort);
    }
    if (settings.CpuLevel >= 0)
        session.ApplyCpuLevel(settings.CpuLevel);
}

// The nodes of the command line (and those heard while listening) replace
// the stored selection.
void selectNodes(TasOptimizerSession& session, const TasRunSettings& settings)
{
    TasNodeSelection& selection = session.Selection();
    if (settings.DiscoverSeconds > 0) {
        Out() << "Listening for node announcements on UDP port " << session.Network().UdpPort() << " for "
              << settings.DiscoverSeconds << " s ..." << Qt::endl;
        if (!session.Listener().IsListening())
            session.Listener().ToggleListener();
        TasOptimizerSession::Wait(settings.DiscoverSeconds * 1000);
        selection.Refresh();
        Out() << "Heard " << selection.VisibleNodes().size() << " nodes." << Qt::endl;
    }
    if (!settings.SelectsNodes())
        return;
    selection.SetEnabled(true);
    selection.SetAllVisible(settings.DiscoverSeconds > 0);
    selection.SetUseLocal(!settings.ExcludeLocal);
    for (const TasNodeAddress& node : settings.Nodes)
        selection.AddCustom(node.Name, node.Address, node.Port);
}

struct TasDriven {
    bool Interrupted = false; // a signal suspended the run or called its start off
    bool Started = false;     // the run was resumed, or started and ran
};

// Starts the run, or resumes a stored one, and returns when it has ended or
// is suspended, and has settled: its steps in flight ended, its nodes
// released. A signal suspends the run (or calls its start off).
TasDriven driveRun(TasOptimizerSession& session, int progressEverySeconds)
{
    TasRunController& run = session.Run();
    bool interrupted = false;
    // A start that is refused leaves the run state of an earlier run as it
    // was: only a run seen running counts as started.
    bool started = run.IsRunning();
    const QMetaObject::Connection watching =
        QObject::connect(&session, &TasOptimizerSession::RunStateChanged, &session, [&] {
            if (run.IsRunning())
                started = true;
        });
    QEventLoop loop;
    TasInterruptWatcher watcher;
    QObject::connect(&watcher, &TasInterruptWatcher::Interrupted, &loop, [&] {
        if (interrupted)
            return;
        interrupted = true;
        Out() << "Suspending the run ..." << Qt::endl;
        run.Suspend();
    });
    QObject::connect(&run, &TasRunController::Settled, &loop, [&] {
        if (!run.IsRunning() || run.IsSuspended())
            loop.quit();
    });
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &loop, [&] {
        if (run.IsRunning() && !run.IsSuspended())
            Out() << ProgressLine(run.Progress().Update(session.Project().Generator(), session.Project().Global(),
                                                        DateTime::Now(), TasOptimizerSession::TickCount()))
                  << Qt::endl;
    });
    progress.start(progressEverySeconds * 1000);

    QCoro::Task<> starting;
    if (run.IsRunning()) {
        if (!run.IsSuspended())
            run.Suspend();
        run.Resume();
    } else {
        starting = run.Start();
    }
    if (run.HasStepsInFlight() || (run.IsRunning() && !run.IsSuspended()))
        loop.exec();
    // The handler reads this function's locals; other handlers stay.
    QObject::disconnect(watching);
    return {interrupted, started || run.IsRunning()};
}

// Saves the project with the run's flags and tells how the run ended, with
// the number of lost cases. A project that could not be saved makes the
// command fail, whatever the run did.
int finish(TasOptimizerSession& session, const TasDriven& driven)
{
    TasRunController& run = session.Run();
    TasOptimizerProject& project = session.Project();
    const bool started = driven.Started;
    project.Optimizing = run.IsRunning();
    project.Suspended = run.IsSuspended();
    QString saveError;
    const bool saved = project.SaveProject(false, &saveError);
    // A run keeps its network settings and its project as the window does;
    // the network settings make the configuration folder.
    QString settingsError;
    bool settingsSaved = session.SaveNetworkSettings(&settingsError) || settingsError.isEmpty();
    if (settingsSaved)
        settingsSaved = session.Settings().Save(session.Directories().SettingsFile(), project.FileName(), &settingsError)
            || settingsError.isEmpty();
    // Told whatever else fails; the exit code says so below.
    if (!settingsSaved)
        Fail(settingsError, Failed);
    if (started)
        Out() << "Lost cases: " << run.LostCases() << Qt::endl;
    if (run.ResultsFailed())
        return Fail(QStringLiteral("the results could not be written; the run is suspended (see the lines above)"),
                    Failed);
    if (!saved)
        return Fail(QStringLiteral("%1\nThe project was not saved; its results are kept in %2.")
                        .arg(saveError, project.WorkingDatabaseFile()),
                    Failed);
    if (run.IsRunning() && run.IsSuspended()) {
        Out() << "Run suspended; project saved in " << project.FileName() << ". Run again to resume." << Qt::endl;
        return driven.Interrupted ? Suspended : NoNodeWorks;
    }
    if (driven.Interrupted && !started)
        return Fail(QStringLiteral("the start was interrupted; no run was started"), Suspended);
    if (!started)
        return Fail(QStringLiteral("the run did not start (see the lines above)"), Failed);
    Out() << "Project saved in " << project.FileName() << Qt::endl;
    return settingsSaved ? Ok : Failed;
}

} // namespace

int RunCommand(const QStringList& arguments)
{
    TasCommandContext command;
    const TasRunOptions options;
    options.AddTo(command.Parser);
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    if (const int code = command.Parse(arguments,
                                       QStringLiteral("Starts a run, or resumes a suspended one, and returns when it "
                                                      "completes.\nCtrl+C or SIGTERM suspends the run and saves the "
                                                      "project."),
                                       true);
        code != Continue)
        return code;
    TasRunSettings settings;
    QString error;
    if (!options.Read(command.Parser, settings, &error))
        return Fail(error, Usage);

    command.MakeSession(settings.LocalName,
                        {settings.FailureWindowMs, settings.ReplyTimeoutMs, settings.ReplayWaitMs});
    TasOptimizerSession& session = *command.Session;
    // Ports that were not read are not guessed: the run would go to nodes
    // the user did not mean.
    if (!session.NetworkSettingsError().isEmpty())
        return Failed;
    applySettings(session, settings);
    const ConsoleLogSink sink(session.Log());
    if (const int code = command.Open(settings.FreshResults ? TasOptimizerProject::DamagedResults::SetAside
                                                            : TasOptimizerProject::DamagedResults::Refuse);
        code != Continue)
        return code;
    // A run whose results could not be kept is not begun.
    if (QString error; !session.Project().CanStoreResults(&error))
        return Fail(error, Failed);
    selectNodes(session, settings);
    return finish(session, driveRun(session, settings.ProgressEverySeconds));
}

} // namespace CliCommands

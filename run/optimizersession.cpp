/*
 * Builds the pieces of an optimizer session (directories, network settings, node list, connector,
 * project, run controller) and carries out the commands that change, save or close the project.
 * The constructor wires them together: the project and the run controller get their services as
 * lambdas over this session's members, and the controller gets a scheduler-driven ticker and a
 * checkpoint writer. Every project change goes one way: check the chosen file with
 * TasProjectOpenCheck, ask about an active run, wait until a suspended run settles, offer to save,
 * end the run state, then detach the controller's workspace, open, and attach the project's
 * objects again. Saving takes the captured setup only while no run is going, and takes the run
 * flags from the controller.
 */
#include "run/optimizersession.h"

#include "run/projectopencheck.h"

#include "app/cpulevel.h"
#include "threads/asyncwait.h"
#include "threads/filewriterthread.h"
#include "threads/windowmessages.h"
#include "threads/workerthreads.h"
#include "ui/messagedialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

// The run tick through the scheduler thread: message 3041 to the run
// controller, registered inactive with 250 ms.
class SchedulerRunTicker final : public TasRunTicker {
public:
    // Only a ticker that was attached has a target to forget with the worker threads.
    ~SchedulerRunTicker() override
    {
        if (m_target)
            TasWorkerThreads::Forget(m_target);
    }

    // Registers the run tick for target, inactive, with 250 ms.
    void Attach(QObject* target)
    {
        // The target is kept even when there are no worker threads; SetEnabled and SetPeriod check
        // both again on every call and do nothing while either is missing.
        m_target = target;
        if (TasWorkerThreads* threads = TasWorkerThreads::Instance())
            threads->Scheduler().RegisterTimer(PmMessage::RunTick, m_target, 250, false, PmMessage::RetryKeepTrying);
    }

    void SetEnabled(bool enabled) override
    {
        TasWorkerThreads* threads = TasWorkerThreads::Instance();
        if (!threads || !m_target)
            return;
        if (enabled)
            threads->Scheduler().ActivateTimer(PmMessage::RunTick, m_target);
        else
            threads->Scheduler().DeactivateTimer(PmMessage::RunTick, m_target);
    }
    void SetPeriod(int milliseconds) override
    {
        // The new interval replaces the 250 ms the tick was registered with.
        if (TasWorkerThreads* threads = TasWorkerThreads::Instance(); threads && m_target)
            threads->Scheduler().SetTimerInterval(PmMessage::RunTick, m_target, milliseconds);
    }

private:
    QObject* m_target = nullptr;
};

// The function-local static is started once, on first use, so TickCount counts milliseconds from
// its first call, not from program start: the first call returns about 0.
QElapsedTimer& steadyClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

} // namespace

quint64 TasOptimizerSession::TickCount()
{
    return quint64(steadyClock().elapsed());
}

// A local event loop lets the program handle events during the wait; a negative ms is clamped to
// 0, so the loop quits on its next pass.
void TasOptimizerSession::Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(qMax(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
}

TasOptimizerSession::TasOptimizerSession(const Options& options, TasMessageDialog& dialog, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_dialog(dialog)
    , m_directories(options.BaseDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : options.BaseDirectory,
                    TDirectoryControl().DocumentsFolder())
{
    // Network settings are read before the node list is built, because the list and the listener's
    // UDP port come from them; a reading problem is kept in m_networkError and not shown here.
    m_directories.ResolveStartup(options.Arguments);
    m_network.LoadNetworkSettings(m_directories.ConfigDirectory(), &m_networkError);
    m_nodes = std::make_unique<TasNodeList>(m_network, options.LocalComputerName);
    m_listener = std::make_unique<TasNodeListener>(*m_nodes);
    m_listener->SetListenPort(m_network.UdpPort());
    m_selection = std::make_unique<TasNodeSelection>(*m_nodes);
    m_connector = std::make_unique<TasQuorvantaConnector>(options.HostTimeouts);

    // The session owns the writer; the project gets only its raw pointer.
    m_fileWriter = std::make_unique<TasFileWriterThread>();
    TasOptimizerProject::Services projectServices;
    projectServices.Writer = m_fileWriter.get();
    // These lambdas read the directories and the log when they are called, not when they are made.
    projectServices.TempDirectory = [this] { return m_directories.TempDirectory(); };
    projectServices.Dialog = &m_dialog;
    projectServices.Log = [this](const QString& line) { m_log.AddLogLine(line); };
    projectServices.Now = &DateTime::Now;
    projectServices.Format = options.Format;
    projectServices.IndexProgress = options.IndexProgress;
    m_project = std::make_unique<TasOptimizerProject>(projectServices);

    TasRunServices run;
    run.Dialog = &m_dialog;
    run.Log = &m_log;
    run.Connector = m_connector.get();
    run.Selection = m_selection.get();
    run.TcpPort = [this] { return m_network.TcpPort(); };
    run.LocalComputerName = [this] { return m_nodes->GetLocalComputerName(); };
    run.CaptureSetup = [this] { return CaptureSetup(); };
    run.TickCount = &TasOptimizerSession::TickCount;
    run.Now = &DateTime::Now;
    run.Wait = [](int ms) { return TasAsync::Sleep(ms); };
    run.StateChanged = [this] { emit RunStateChanged(); };
    run.ShowProgress = options.ShowProgress;
    run.RefreshViews = options.RefreshViews;
    // For the project file /d/P.opj the title is "Paramora - P.opj"; with no project open the file
    // name is empty, so it is just "Paramora - ".
    run.BlockTitle = [this]() -> QString {
        return QStringLiteral("Paramora - ") + QFileInfo(m_project->FileName()).fileName();
    };
    run.SnapshotChanged = [this] { m_project->SyncResultsSetup(); };
    // m_controller is still null here, but the callbacks only use it once the controller below is
    // running.
    m_checkpoint = std::make_unique<TasRunCheckpoint>(
        [this](bool optimizing) {
            m_project->WriteCheckpoint(optimizing);
            // A checkpoint that could not be written left the old file
            // whole; the run goes on, and the user learns why a later save
            // fails. The writer tells the checkpoints before this one.
            if (const QString error = m_fileWriter->LastError(); error != m_checkpointError) {
                m_checkpointError = error;
                if (!error.isEmpty())
                    m_log.AddLogLine(QStringLiteral("Checkpoint not written: ") + error);
            }
        },
        &TasOptimizerSession::TickCount);
    // The checkpoint is told whether a run is running, read from the controller when the tick
    // happens.
    run.TickCommitted = [this] { m_checkpoint->TickCommitted(m_controller->IsRunning()); };
    run.CommitIntervalMs = 1000;
    run.StrategyDirectory = m_directories.StrategyDirectory();
    run.Format = options.Format;
    run.FailureWindowMs = options.FailureWindowMs;
    run.ReplayWaitLimitMs = options.ReplayWaitLimitMs;
    // The ticker is made before the controller because the services hold its raw pointer. It is
    // attached afterwards because its target is the controller. Moving the unique_ptr leaves the
    // object, and so that pointer, where it is.
    auto ticker = std::make_unique<SchedulerRunTicker>();
    run.Ticker = ticker.get();
    m_controller = std::make_unique<TasRunController>(run);
    ticker->Attach(m_controller.get());
    m_ticker = std::move(ticker);

    // Settings are loaded last: ApplyCpuLevel passes the level on to the controller, which must
    // exist by then.
    m_settings.Load(m_directories.SettingsFile(), options.MinimumWidth, options.MinimumHeight);
    ApplyCpuLevel(m_settings.CpuLevel());
}

TasOptimizerSession::~TasOptimizerSession()
{
    // The workspace points into the project's objects, so it is detached first. The ticker goes
    // before the controller, so that its Forget still names a live target.
    m_controller->DetachWorkspace();
    m_ticker.reset();
    m_controller.reset();
    m_project.reset();
    // Ports changed without a Close() (a command-line run) are kept too; a
    // command that only reads leaves the configuration as it found it.
    if (!m_closed && m_network.Changed())
        saveNetworkSettingsTelling();
}

bool TasOptimizerSession::SaveNetworkSettings(QString* error)
{
    return m_network.SaveNetworkSettings(m_directories.ConfigDirectory(), error);
}

void TasOptimizerSession::saveNetworkSettingsTelling()
{
    // A failure is shown only when it came with a text.
    if (QString problem; !SaveNetworkSettings(&problem) && !problem.isEmpty())
        m_dialog.ShowMessageDialog(problem, MessageType::Error, MessageButton::OK);
}

TasLocalNodeAccess TasOptimizerSession::LocalNodeAccess()
{
    // The lambdas capture this, so the access must not outlive the session.
    TasLocalNodeAccess access;
    access.Connector = m_connector.get();
    access.TcpPort = [this] { return m_network.TcpPort(); };
    access.Wait = [](int ms) { return TasAsync::Sleep(ms); };
    access.TickCount = &TasOptimizerSession::TickCount;
    access.Now = &DateTime::Now;
    access.Dialog = &m_dialog;
    return access;
}

void TasOptimizerSession::SetSetupSource(std::function<TOptimizationSetupObject()> capture)
{
    m_capture = std::move(capture);
}

TOptimizationSetupObject TasOptimizerSession::CaptureSetup() const
{
    // A capture source, when set, wins over the project's setup; either way a copy is returned.
    return m_capture ? m_capture() : m_project->Setup();
}

void TasOptimizerSession::ApplyCpuLevel(int position)
{
    // The position is clamped first, and that clamped level is what the settings keep and the
    // controller applies.
    m_cpuLevel = CpuLevel::Clamp(position);
    m_settings.SetCpuLevel(m_cpuLevel);
    m_controller->ApplyCpuLevel(m_cpuLevel);
}

void TasOptimizerSession::attachProject()
{
    // The checkpoint timing starts over with every project; without an open project the controller
    // is left with no workspace.
    m_checkpoint->Reset();
    if (!m_project->IsOpen()) {
        m_controller->DetachWorkspace();
        return;
    }
    TasRunWorkspace workspace;
    workspace.Snapshot = &m_project->Setup();
    workspace.Global = &m_project->Global();
    workspace.Generator = &m_project->Generator();
    workspace.Random = &m_project->Random();
    workspace.Results = &m_project->ResultsStore();
    workspace.ChartSnapshot = &m_project->ChartSnapshot();
    m_controller->AttachWorkspace(workspace, m_project->Optimizing, m_project->Suspended);
}

bool TasOptimizerSession::OpenProject(const QString& path, QString* error,
                                      TasOptimizerProject::DamagedResults damaged)
{
    // Opening replaces the project objects the workspace points into, so the controller lets go of
    // them before the open.
    m_controller->DetachWorkspace();
    const TasOptimizerProject::OpenResult result = m_project->OpenProject(path, error, damaged);
    // attachProject runs whatever the result: a failed open has nothing open, which leaves the
    // controller detached.
    m_lastOpen = result;
    attachProject();
    return result == TasOptimizerProject::OpenResult::Opened;
}

bool TasOptimizerSession::OpenProjectReadOnly(const QString& path, QString* error)
{
    m_controller->DetachWorkspace();
    const TasOptimizerProject::OpenResult result = m_project->OpenProjectReadOnly(path, error);
    m_lastOpen = result;
    attachProject();
    return result == TasOptimizerProject::OpenResult::Opened;
}

void TasOptimizerSession::saveProjectFlags()
{
    // The project file keeps the flags the controller reports at this moment.
    m_project->Optimizing = m_controller->IsRunning();
    m_project->Suspended = m_controller->IsSuspended();
}

bool TasOptimizerSession::reportSave(bool saved, const QString& problem, QString* error)
{
    if (saved)
        return true;
    // With an error pointer the caller gets the problem; without one the user sees it.
    if (error)
        *error = problem;
    else
        m_dialog.ShowMessageDialog(problem, MessageType::Error, MessageButton::OK);
    return false;
}

bool TasOptimizerSession::SaveProject(QString* error)
{
    if (!m_project->IsOpen())
        return false;
    QString problem;
    // While a run is active its snapshot stays: the rules it works on must
    // not change under it.
    if (!m_controller->IsRunning())
        m_project->Setup() = CaptureSetup();
    saveProjectFlags();
    // continueWorking is true here: the working database is opened again, since the project stays
    // in use.
    return reportSave(m_project->SaveProject(true, &problem), problem, error);
}

bool TasOptimizerSession::SaveProjectAs(const QString& path, QString* error)
{
    if (!m_project->IsOpen())
        return false;
    if (!m_controller->IsRunning())
        m_project->Setup() = CaptureSetup();
    saveProjectFlags();
    QString problem;
    const bool written = m_project->SaveProjectAs(path, &problem);
    // The project now works under the new path, so the workspace is built again, even when writing
    // failed.
    attachProject();
    return reportSave(written, problem, error);
}

bool TasOptimizerSession::askAboutRunningRun(const QString& logLine)
{
    // Only a running, unsuspended run asks. A Yes logs the line and suspends the run; any other
    // answer refuses the command.
    if (!m_controller->IsRunning() || m_controller->IsSuspended())
        return true;
    if (m_dialog.ShowMessageDialog(QStringLiteral("Optimization in progress. Continue?"), MessageType::Information,
                                   MessageButton::YesNo)
        != MessageResult::Yes)
        return false;
    m_log.AddLogLine(logLine);
    m_controller->Suspend();
    return true;
}

void TasOptimizerSession::endRunState()
{
    m_controller->Abort();
    TOptimizationGlobalStateObject& global = m_project->Global();
    // After the abort, each node of the global state is reset from the project's setup.
    for (int i = 0; i < global.NodeCount(); ++i)
        global.Node(i)->ResetFromSetup(m_project->Setup());
}

bool TasOptimizerSession::askToSaveAndEndRun()
{
    if (!m_project->IsOpen())
        return true;
    if (!askToSave())
        return false;
    endRunState();
    return true;
}

bool TasOptimizerSession::askToSave()
{
    const int answer = m_dialog.ShowMessageDialog(QStringLiteral("Save current project?"), MessageType::Information,
                                                  MessageButton::YesNoCancel, MessageButton::Yes);
    if (answer == MessageResult::Cancel)
        return false;
    if (answer == MessageResult::Yes) {
        if (!m_controller->IsRunning())
            m_project->Setup() = CaptureSetup();
        saveProjectFlags();
        // A project that could not be saved stays open: leaving it would
        // lose what the file does not hold.
        if (QString problem; !m_project->SaveProject(false, &problem)) {
            m_dialog.ShowMessageDialog(problem, MessageType::Error, MessageButton::OK);
            return false;
        }
    }
    return true;
}

bool TasOptimizerSession::askBeforeLeaving(Leaving command)
{
    const QString line = command == Leaving::New
        ? QStringLiteral("Optimization aborted by user request while processing New Project command")
        : command == Leaving::Open
        ? QStringLiteral("Optimization aborted by user request while processing Open Project command")
        : QStringLiteral("Optimization aborted by user request while processing Open Previous Project command");
    // The order matters: the run is suspended first, its steps settle, and only then is the
    // project saved and the run ended.
    if (!askAboutRunningRun(line))
        return false;
    waitUntilSettled();
    return askToSaveAndEndRun();
}

// The project is saved only once a suspended run's cases in flight are back
// in the pending list and its nodes released; the event loop goes on.
void TasOptimizerSession::waitUntilSettled()
{
    // Without steps in flight this returns at once. Otherwise a nested event loop keeps the
    // program responsive until the controller emits Settled.
    if (!m_controller->HasStepsInFlight())
        return;
    QEventLoop loop;
    connect(m_controller.get(), &TasRunController::Settled, &loop, &QEventLoop::quit);
    loop.exec();
}

bool TasOptimizerSession::mayOpen(const QString& path, QString* error, TasOptimizerProject::DamagedResults damaged)
{
    // The project that is open stays open, its run untouched, when the
    // chosen one would be refused.
    m_lastOpen = TasProjectOpenCheck::Check(path, m_project->IsOpen() ? m_project->FileName() : QString(), error,
                                            damaged);
    return m_lastOpen == TasOptimizerProject::OpenResult::Opened;
}

bool TasOptimizerSession::NewProject(const QString& name, QString* error)
{
    // For example "/d/P.txt" becomes "/d/P.opj".
    const QString path = TasOptimizerProject::WithProjectExtension(name);
    // The file is checked before anything is asked, so a refused file leaves the open project and
    // its run as they are.
    if (!mayOpen(path, error) || !askBeforeLeaving(Leaving::New))
        return false;
    return OpenProject(path, error);
}

bool TasOptimizerSession::OpenExistingProject(const QString& path, QString* error,
                                              TasOptimizerProject::DamagedResults damaged)
{
    if (!mayOpen(path, error, damaged) || !askBeforeLeaving(Leaving::Open))
        return false;
    return OpenProject(path, error, damaged);
}

bool TasOptimizerSession::OpenPreviousProject(QString* error)
{
    const QString last = m_settings.LastProject();
    // A stored name of only whitespace counts as none.
    if (last.trimmed().isEmpty()) {
        m_dialog.ShowMessageDialog(QStringLiteral("There is no previously opened project"), MessageType::Information,
                                   MessageButton::OK);
        return false;
    }
    if (!mayOpen(last, error)
        || !askAboutRunningRun(QStringLiteral(
            "Optimization aborted by user request while processing Open Previous Project command")))
        return false;
    waitUntilSettled();
    // FileName() holds the full path, so the stored name is made absolute to compare. Restoring
    // the same project discards its changes: the run is aborted and nothing is saved. The default
    // answer is No.
    if (m_project->IsOpen() && m_project->FileName() == QFileInfo(last).absoluteFilePath()) {
        if (m_dialog.ShowMessageDialog(
                QStringLiteral("You are working on that project now. Restore? (All current changes will be lost)"),
                MessageType::Information, MessageButton::YesNo, MessageButton::No)
            != MessageResult::Yes)
            return false;
        m_controller->Abort();
    } else if (!askToSaveAndEndRun()) {
        return false;
    }
    return OpenProject(last, error);
}

bool TasOptimizerSession::Close()
{
    if (!askAboutRunningRun(QStringLiteral("Optimization aborted by user request while processing Exit command")))
        return false;
    // Saved only once the suspended run has settled: its cases in flight are
    // then back in the pending list.
    if (m_controller->HasStepsInFlight())
        return false;
    if (m_project->IsOpen() && !askToSave())
        return false;
    // The network settings make the configuration folder that the program
    // settings are written in.
    saveNetworkSettingsTelling();
    // The open project's file name is stored with the settings, and OpenPreviousProject later
    // reads it back as LastProject.
    if (QString problem;
        !m_settings.Save(m_directories.SettingsFile(), m_project->IsOpen() ? m_project->FileName() : QString(), &problem)
        && !problem.isEmpty())
        m_dialog.ShowMessageDialog(problem, MessageType::Error, MessageButton::OK);
    m_closed = true;
    return true;
}

QCoro::Task<bool> TasOptimizerSession::ActivateCase(const QString& idText, bool quiet)
{
    auto inform = [&](const QString& text) {
        if (!quiet)
            m_dialog.ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
    };
    bool ok = false;
    // The text is trimmed first, so " 42 " gives the ID 42; any text that is not an integer is
    // refused.
    const qint64 id = idText.trimmed().toLongLong(&ok);
    if (!ok) {
        inform(QStringLiteral("ID field must be available for case activation in Quorvanta"));
        co_return false;
    }
    QStringList columns;
    QVector<QStringList> rows;
    TasResultsDatabase& results = m_project->Results();
    // A closed database, a failed query and an ID with no row all get the same message.
    if (!results.IsOpen()
        || !results.Query(QStringLiteral("Select cb.* From OpResult cb Where ID = %1").arg(id), columns, rows)
        || rows.isEmpty()) {
        inform(QStringLiteral("Activation case not found"));
        co_return false;
    }
    const TOptimizationSetupObject& setup = m_project->Setup();
    QStringList values;
    // Values are taken from the first row, from Op_1 to Op_n where n is ItemCount, in that order.
    // With 3 items that means Op_1, Op_2, Op_3. A missing column gives index -1, for which
    // QStringList::value returns an empty string.
    for (int k = 1; k <= setup.ItemCount(); ++k)
        values.append(rows.first().value(int(columns.indexOf(QStringLiteral("Op_%1").arg(k)))));
    // The controller's activation is awaited, and its result is this coroutine's result.
    co_return co_await m_controller->SnapshotOperations().ActivateValues(setup, values);
}

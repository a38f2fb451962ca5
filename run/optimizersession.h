#pragma once

#include "app/applicationsettings.h"
#include "app/directorycontrol.h"
#include "run/chartsnapshot.h"
#include "run/runcontroller.h"
#include "host/discovery/networksettings.h"
#include "host/discovery/nodelist.h"
#include "host/discovery/nodelistener.h"
#include "host/discovery/nodeselection.h"
#include "host/quorvantaconnector.h"
#include "run/optimizerproject.h"
#include "run/runcheckpoint.h"
#include "ui/runlog.h"

#include <QObject>

#include <functional>
#include <memory>

class TasFileWriterThread;
class TasMessageDialog;
class TasWorkerThreads;

// Everything the main window owns, without the window: the directories and
// settings, the nodes and their selection, the run log, the open project
// and the run controller, with the operations of the "File" menu and the
// closing sequence. The GUI wraps it; the headless front end drives it.
// Lives on the main thread; the worker threads must be running while it
// lives.
class TasOptimizerSession final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The program's arguments (the DL switch decides the data directory).
        QStringList Arguments;
        // The folder of the executable (for the local-installation marker);
        // empty: the running program's.
        QString BaseDirectory;
        TasValueFormat Format{QLocale::system()};
        // A node failing for longer than this is given up.
        int FailureWindowMs = 60000;
        // How long a node may take to accept a connection and to answer.
        TasHostTimeouts HostTimeouts;
        // Limit of the waits before a tick replay of a reloaded chart.
        int ReplayWaitLimitMs = 60000;
        // Minimum main window size for the settings' defaults.
        int MinimumWidth = 730;
        int MinimumHeight = 578;
        // The local computer's name; empty function: the system's.
        std::function<QString()> LocalComputerName;
        // The front end's progress controls and result views, refreshed
        // during a run; may be empty.
        std::function<void(const TasProgressFigures&)> ShowProgress;
        std::function<void()> RefreshViews;
        // A column's index is being made for a query; may be empty.
        std::function<void(const QString& text, int permille)> IndexProgress;
    };

    TasOptimizerSession(const Options& options, TasMessageDialog& dialog, QObject* parent = nullptr);
    ~TasOptimizerSession() override;

    const TDirectoryControl& Directories() const { return m_directories; }
    TasApplicationSettings& Settings() { return m_settings; }
    TasNetworkSettings& Network() { return m_network; }
    TasNodeList& Nodes() { return *m_nodes; }
    TasNodeListener& Listener() { return *m_listener; }
    TasNodeSelection& Selection() { return *m_selection; }
    TasRunLog& Log() { return m_log; }
    TasOptimizerProject& Project() { return *m_project; }
    TasRunController& Run() { return *m_controller; }
    // The checkpoints written while a run goes on (after each tick's commit,
    // at most every few seconds, off the main thread), so that a run cut off
    // resumes from its committed results.
    const TasRunCheckpoint& Checkpoints() const { return *m_checkpoint; }
    const TasValueFormat& Format() const { return m_options.Format; }
    // How the program's dialogs reach the local node (127.0.0.1 on the TCP
    // port setting, read at each connection) and the user: the session's
    // connector and message dialog, its clock and its waits that keep the
    // window responsive.
    TasLocalNodeAccess LocalNodeAccess();
    // Why NETWORK.INI was not read (naming the file), or empty. The default
    // ports are in use then, and the file is left as it is.
    QString NetworkSettingsError() const { return m_networkError; }

    // The front end's setup: the GUI captures its Setup tab; the default is
    // the project's setup as stored.
    void SetSetupSource(std::function<TOptimizationSetupObject()> capture);
    TOptimizationSetupObject CaptureSetup() const;

    int CpuLevel() const { return m_cpuLevel; }
    void ApplyCpuLevel(int position);

    // Opens a project (closing the current one without questions). Returns
    // whether it is open; when it is not, *error is a message for the user
    // that names the file and what is wrong with it, and no file was
    // changed. A damaged results database is refused unless damaged says to
    // set it aside (the user's explicit choice to start afresh; the message
    // of the refusal is the place to offer it). A results database that
    // cannot be read now opens with the project: Project().Results()
    // tells (ResultsCondition, Problem), and a run stops at its first
    // result. A run must not have steps in flight (the File commands below
    // see to it; otherwise the open waits for them).
    bool OpenProject(const QString& path, QString* error = nullptr,
                     TasOptimizerProject::DamagedResults damaged = TasOptimizerProject::DamagedResults::Refuse);
    // Opens a project for reading only (TasOptimizerProject::
    // OpenProjectReadOnly), closing the current one without questions.
    bool OpenProjectReadOnly(const QString& path, QString* error = nullptr);
    // How the last open ended (ResultsDamaged: the caller may offer to set
    // the damaged file aside).
    TasOptimizerProject::OpenResult LastOpenResult() const { return m_lastOpen; }
    // The "File" commands with their questions: "New ..." and "Open ...".
    // name: the chosen file (New replaces its extension by ".opj"). False
    // when the user kept the current project, or, with *error set as by
    // OpenProject, when the chosen one cannot be opened. The chosen file is
    // checked first (TasProjectOpenCheck): when it would be refused, the
    // current project stays open as it was and nothing is asked. A run they suspend
    // is waited for (its steps in flight to end and its nodes released, the
    // event loop going on) before the current project is saved.
    bool NewProject(const QString& name, QString* error = nullptr);
    bool OpenExistingProject(const QString& path, QString* error = nullptr,
                             TasOptimizerProject::DamagedResults damaged = TasOptimizerProject::DamagedResults::Refuse);
    bool OpenPreviousProject(QString* error = nullptr);
    // Saves the project; when a file of it cannot be written, false with
    // *error naming it, or without error the message is shown.
    bool SaveProject(QString* error = nullptr);
    // False with *error when the project cannot be saved under that name
    // (another optimizer has it open, or it cannot be written); without
    // error the message is shown.
    bool SaveProjectAs(const QString& path, QString* error = nullptr);
    // The closing sequence: returns false when the user keeps the program
    // open, and also when a running run had to be suspended and its steps
    // are still in flight (Run().HasStepsInFlight() is then true): call it
    // again on Run().Settled(); it goes on without asking about the run
    // again. Writes the settings and the network settings (a failure is
    // shown).
    bool Close();
    // Writes NETWORK.INI, making the configuration folder, unless it holds
    // these ports already. False with *error naming the file and the reason,
    // or without *error when the file was refused on reading (it is kept).
    bool SaveNetworkSettings(QString* error = nullptr);

    // Applies the rule values of the recorded case with this ID (the text of
    // a result row's ID field) to the reference chart on the local node, and
    // has the chart recalculated or reloaded. Unless quiet, tells the user
    // when the ID does not read or no row has it. The row is looked up at
    // once; the host exchange is a coroutine (co_await it, hand it to
    // QCoro::connect, or drop it): it gives whether the local node was
    // reached. The session must outlive it.
    QCoro::Task<bool> ActivateCase(const QString& idText, bool quiet = false);

    // Waits ms milliseconds in a local event loop (for a headless front end
    // that has nothing else to do meanwhile).
    static void Wait(int ms);
    static quint64 TickCount();

signals:
    void RunStateChanged();

private:
    enum class Leaving { New, Open, OpenPrevious };
    bool askBeforeLeaving(Leaving command);
    // Whether path may be opened (TasProjectOpenCheck), setting the last
    // open's result and *error when not.
    bool mayOpen(const QString& path, QString* error,
                 TasOptimizerProject::DamagedResults damaged = TasOptimizerProject::DamagedResults::Refuse);
    bool askToSave();
    bool reportSave(bool saved, const QString& problem, QString* error);
    bool askToSaveAndEndRun();
    bool askAboutRunningRun(const QString& logLine);
    void waitUntilSettled();
    void attachProject();
    // Writes NETWORK.INI, showing a failure.
    void saveNetworkSettingsTelling();
    void endRunState();
    void saveProjectFlags();

    Options m_options;
    TasMessageDialog& m_dialog;
    TDirectoryControl m_directories;
    TasApplicationSettings m_settings;
    TasNetworkSettings m_network;
    std::unique_ptr<TasNodeList> m_nodes;
    std::unique_ptr<TasNodeListener> m_listener;
    std::unique_ptr<TasNodeSelection> m_selection;
    TasRunLog m_log;
    // Before the project, which hands it checkpoints until it is gone.
    std::unique_ptr<TasFileWriterThread> m_fileWriter;
    // The last checkpoint failure told in the log.
    QString m_checkpointError;
    // Close() went through: the settings were written then.
    bool m_closed = false;
    std::unique_ptr<TasRunCheckpoint> m_checkpoint;
    std::unique_ptr<TasQuorvantaConnector> m_connector;
    std::unique_ptr<TasRunTicker> m_ticker;
    std::unique_ptr<TasOptimizerProject> m_project;
    std::unique_ptr<TasRunController> m_controller;
    std::function<TOptimizationSetupObject()> m_capture;
    int m_cpuLevel = 10;
    QString m_networkError;
    TasOptimizerProject::OpenResult m_lastOpen = TasOptimizerProject::OpenResult::Opened;
};

#pragma once

#include "results/databaseresultsstore.h"
#include "engine/optimizationsetupobject.h"
#include "engine/optimizationstate.h"
#include "engine/randomgenerator.h"
#include "run/chartsnapshot.h"
#include "run/projectlock.h"
#include "results/resultsdatabase.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class TasFileWriterThread;
class TasMessageDialog;
class TasProjectViewSettings;
class TasResultViewObserver;

// A project: the optimization setup with its rules, the state of a run,
// the results database, the chart snapshot and the settings of the views,
// kept in the project file (.opj) with its companions (.adb, .snp, .ssd)
// beside it. At most one project is open at a time.
class TasOptimizerProject final {
public:
    struct Services {
        // The folder of the working databases (the data directory's "temp").
        std::function<QString()> TempDirectory;
        TasMessageDialog* Dialog = nullptr;
        std::function<void(const QString&)> Log;
        std::function<TDateTime()> Now;
        TasValueFormat Format{QLocale::system()};
        // Writes checkpoints off the main thread; null: they are written at
        // once.
        TasFileWriterThread* Writer = nullptr;
        // A column's index is being made for a query (TasResultsCallbacks);
        // may be empty.
        std::function<void(const QString& text, int permille)> IndexProgress;
    };

    enum class OpenResult {
        Opened,            // also a new, empty project when the file does not exist
        Unreadable,        // the file exists but does not read whole and sane: nothing is open
        NotConverted,      // a first-format project whose conversion was refused or failed
        ResultsDamaged,    // its results database is damaged: nothing is open
        Locked,            // another optimizer has the project open: nothing is open
    };

    // What opening does with a results database that is damaged.
    enum class DamagedResults {
        Refuse,   // the open fails (ResultsDamaged) and the file stays as it is
        SetAside, // the damaged file is renamed (TasResultsDatabase::SetAsideDamaged) and the project opens
    };

    explicit TasOptimizerProject(const Services& services);
    ~TasOptimizerProject();

    bool IsOpen() const { return m_open; }
    // Full path of the project file; empty without a project.
    QString FileName() const { return m_fileName; }
    // The project file's name without its extension.
    QString Name() const;
    QString DatabaseFile() const { return companion(QStringLiteral(".adb")); }
    QString SnapshotFile() const { return companion(QStringLiteral(".snp")); }
    QString SnapshotTimeFile() const { return companion(QStringLiteral(".ssd")); }
    // The working copy of the results in the temp folder:
    // "<name>-<mark>.adb", the mark made from the project file's absolute
    // path, so that projects of one name in different folders never share
    // one.
    QString WorkingDatabaseFile() const;
    // The file name of that working copy for a project file.
    static QString WorkingDatabaseName(const QString& projectFile);

    TOptimizationSetupObject& Setup() { return *m_setup; }
    TOptimizationGlobalStateObject& Global() { return *m_global; }
    TOptimizationStateObject& Generator() { return *m_generator; }
    TasRandomGenerator& Random() { return m_random; }
    TasChartSnapshot& ChartSnapshot() { return m_chartSnapshot; }
    TasResultsDatabase& Results() { return *m_results; }
    TasDatabaseResultsStore& ResultsStore() { return *m_resultsStore; }

    // The run flags as the project file keeps them.
    bool Optimizing = false;
    bool Suspended = false;
    QStringList Computers;
    QString StringColumnWidth = QStringLiteral("100");

    // Closes the current project and opens path: its setup, run state, view
    // settings, results database and snapshot. A path whose file does not
    // exist opens an empty project under that name. Unless the result is
    // Opened nothing is open, nothing was written, and *error says why,
    // naming the file ("The project file /d/P.opj cannot be used: the key
    // TotalCases is missing"). A damaged results database is refused unless
    // damaged says to set it aside. While open, the project is locked
    // against other optimizers (TasProjectLock); one that has it open
    // already makes the open fail (Locked) with *error naming it.
    OpenResult OpenProject(const QString& path, QString* error = nullptr,
                           DamagedResults damaged = DamagedResults::Refuse);
    // Opens path for reading only, beside a program that has it open (no
    // lock is taken): its setup, run state and results, read from the
    // newer of the working database and the project's. Nothing is asked,
    // copied or written, and saving, checkpoints and runs are refused.
    // A missing file is refused (Unreadable), as are a damaged project file
    // or results database and a version-1 project.
    OpenResult OpenProjectReadOnly(const QString& path, QString* error = nullptr);
    bool IsReadOnly() const { return m_readOnly; }
    // Frees everything of the project and closes its database.
    void CloseProject();
    // Writes the project file, copies the working database to the project
    // database and writes the snapshot files, each whole or not at all.
    // With continueWorking the working database is opened again; otherwise
    // it stays closed. Returns whether every file was written; otherwise
    // *error names each file that was not, with the system's reason (each
    // also logged), and those files keep their old content. The project
    // database is replaced only when the project file was written.
    bool SaveProject(bool continueWorking, QString* error = nullptr);
    // Writes the project file as a checkpoint of a run that goes on (through
    // the writer thread when there is one): the run as suspended, with the
    // case of every node that has a result pending handed back to the
    // pending list, so that after the program is cut off the next open
    // resumes the run where its committed results are; and the key
    // RunCheckpoint, by which that open takes the working database (where
    // the run's results are) without asking. The snapshot files are written
    // too when the snapshot changed since they were. optimizing: a run is on
    // (running or suspended); without one the run flags are written off.
    void WriteCheckpoint(bool optimizing);

    // Saves the project under another name and goes on working on it there.
    // Returns false with *error when another optimizer has a project of that
    // name open (nothing is written), or when a file of the project could
    // not be written.
    bool SaveProjectAs(const QString& path, QString* error = nullptr);

    // Whether results can be stored: the project file can be replaced (it
    // and its folder are not read-only), the results are not damaged or
    // unreadable, and the folder of the working database can be written.
    // False with *error naming the file or folder otherwise. A run checks
    // this before it starts, so that it does not compute cases it cannot
    // keep.
    bool CanStoreResults(QString* error = nullptr) const;

    // A project file name with its extension replaced by ".opj".
    static QString WithProjectExtension(const QString& path);
    // The key-value text of the project (what SaveProject writes).
    TasKeyValueList ProjectKeys() const;
    // Tells the results database what it needs to know of the setup.
    void SyncResultsSetup();

    // Result views. Every results database the project opens tells these
    // views about its table, in the order added; their settings are read
    // from and written to the project file. Not owned: a view removes
    // itself before it is destroyed.
    void AddResultView(TasResultViewObserver* view);
    void RemoveResultView(TasResultViewObserver* view);
    void AddViewSettings(TasProjectViewSettings* settings);
    void RemoveViewSettings(TasProjectViewSettings* settings);

private:
    QString companion(const QString& extension) const;
    OpenResult openProject(const QString& path, QString* error, DamagedResults damaged, bool readOnly);
    // The working copy under the plain "<name>.adb" of earlier versions.
    QString sharedWorkingDatabaseFile() const;
    void adoptSharedWorkingDatabase();
    QString readOnlyResultsFile() const;
    void log(const QString& line) const;
    bool lockProject(const QString& fileName, QString* error);
    void createObjects();
    void readWindowBlock(const TasKeyValueReader& keys, const TasKeyValueList& list);
    // The window and view block, copied so that another thread may write it.
    struct WindowBlock {
        bool Optimizing = false;
        bool Suspended = false;
        QString IndexStr;
        QString StringColumnWidth;
        QStringList Computers;
        TasStatVisibility Visibility;
        QVector<QPair<QString, QString>> ViewKeys;
        // The keys the views write, and the prefixes of the keys they own.
        TasKeyValueList Provided;
        QStringList Owned;
        void Write(TasKeyValueList& list);
    };
    WindowBlock windowBlock() const;
    bool convertVersion1Project(TasKeyValueList& list);
    // Reads the project file whole and sane into list; false with the
    // problem otherwise.
    OpenResult readProjectFile(TasKeyValueList& list, QString& problem);
    // Reads the snapshot files; false with *error naming the file when they
    // are damaged (there is no snapshot then).
    bool loadSnapshot(QString* error);
    bool saveSnapshot(QString* error);
    // Lets a checkpoint of this project that is being written finish and
    // drops one still waiting, before the files are written otherwise.
    void settleCheckpoints();

    Services m_services;
    bool m_open = false;
    bool m_readOnly = false;
    QString m_fileName;
    std::unique_ptr<TOptimizationSetupObject> m_setup;
    std::unique_ptr<TOptimizationGlobalStateObject> m_global;
    std::unique_ptr<TOptimizationStateObject> m_generator;
    TasRandomGenerator m_random;
    TasChartSnapshot m_chartSnapshot;
    std::unique_ptr<TasResultsDatabase> m_results;
    std::unique_ptr<TasDatabaseResultsStore> m_resultsStore;
    std::unique_ptr<TasProjectLock> m_lock;
    // Keys of views that this program keeps for the windows that show them:
    // read and written back unchanged, unless a view owns them.
    QVector<QPair<QString, QString>> m_viewKeys;
    QVector<TasResultViewObserver*> m_resultViews;
    QVector<TasProjectViewSettings*> m_viewSettings;
    // The snapshot as its files hold it (to write them only when it changed).
    QStringList m_snapshotWritten;
    TDateTime m_snapshotTimeWritten = -1;
    // Set by a checkpoint's snapshot job that failed (on the writer thread).
    std::shared_ptr<std::atomic_bool> m_snapshotFailed = std::make_shared<std::atomic_bool>(false);
};

#include "run/optimizerproject.h"

#include "project/fastfileloader.h"
#include "project/gridblock.h"
#include "project/stringgrid.h"
#include "project/wholefilewriter.h"
#include "run/chartsnapshotfile.h"
#include "threads/filewriterthread.h"
#include "results/databasefile.h"
#include "results/projectviewsettings.h"
#include "results/resultsfilecheck.h"
#include "ui/messagedialog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

namespace {

// The statistics visibility table as the grid blocks see it.
class StatVisibilityGrid final : public TasStringGrid {
public:
    explicit StatVisibilityGrid(TasStatVisibility& table) : m_table(table) {}
    int RowCount() const override { return m_table.RowCount(); }
    int ColCount() const override { return TasStatVisibility::ColumnCount; }
    QString Cell(int row, int col) const override { return m_table.Cell(row, col); }
    void SetCell(int row, int col, const QString& text) override { m_table.SetCell(row, col, text); }
    void SetRowCount(int rows) override
    {
        while (m_table.RowCount() > rows)
            m_table.RemoveRow(m_table.RowCount() - 1);
        while (m_table.RowCount() < rows)
            m_table.AppendRow(QStringList(QVector<QString>(TasStatVisibility::ColumnCount)));
    }

private:
    TasStatVisibility& m_table;
};

// Keys of views whose windows keep their own settings; their order in the
// file follows this list.
const QStringList& viewKeyGroups()
{
    static const QStringList groups = {
        QStringLiteral("ProgressGrid_"), QStringLiteral("AllResultsTable_"), QStringLiteral("DefAdvQuery_"),
        QStringLiteral("DefEasyQuery_"), QStringLiteral("QueriesCount"),    QStringLiteral("Queries_"),
        QStringLiteral("Def2DGraph_"),   QStringLiteral("Def3DGraph_"),     QStringLiteral("GraphsCount"),
        QStringLiteral("Graphs_"),
    };
    return groups;
}

int viewGroupOf(const QString& name)
{
    const QStringList& groups = viewKeyGroups();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QString& group = groups[g];
        const bool exact = !group.endsWith(QLatin1Char('_'));
        if (exact ? name.compare(group, Qt::CaseInsensitive) == 0 : name.startsWith(group, Qt::CaseInsensitive))
            return int(g);
    }
    return -1;
}

// "D/N.ext" -> "D/N(v1).ext"; a name without a dot gets "(v1)" at its end.
QString version1CopyName(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString copy = dot < 0 ? QString(name + QStringLiteral("(v1)"))
                                 : QString(name.left(dot) + QStringLiteral("(v1)") + name.mid(dot));
    return info.dir().filePath(copy);
}



// A free name beside path for keeping the file aside while it is replaced;
// empty when none is free.
QString asideName(const QString& path)
{
    const QFileInfo info(path);
    for (int i = 0; i < 100; ++i) {
        const QString name = info.dir().filePath(QStringLiteral(".%1.replaced%2").arg(info.fileName()).arg(i ? QString::number(i) : QString()));
        if (!TasDatabaseFile::Exists(name))
            return name;
    }
    return QString();
}

} // namespace

TasOptimizerProject::TasOptimizerProject(const Services& services)
    : m_services(services)
{
    createObjects();
}

TasOptimizerProject::~TasOptimizerProject()
{
    CloseProject();
}

QString TasOptimizerProject::Name() const
{
    return QFileInfo(m_fileName).completeBaseName();
}

QString TasOptimizerProject::companion(const QString& extension) const
{
    if (m_fileName.isEmpty())
        return QString();
    return QFileInfo(m_fileName).dir().filePath(Name() + extension);
}

QString TasOptimizerProject::WorkingDatabaseFile() const
{
    if (m_fileName.isEmpty() || !m_services.TempDirectory)
        return QString();
    return QDir(m_services.TempDirectory()).filePath(WorkingDatabaseName(m_fileName));
}

QString TasOptimizerProject::WorkingDatabaseName(const QString& projectFile)
{
    // Projects of one name in different folders share the temp folder: the
    // name carries a mark of the project's own path, so that each has its
    // own working copy.
    const QFileInfo info(projectFile);
    const QByteArray mark =
        QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return info.completeBaseName() + QLatin1Char('-') + QString::fromLatin1(mark) + QStringLiteral(".adb");
}

QString TasOptimizerProject::sharedWorkingDatabaseFile() const
{
    if (m_fileName.isEmpty() || !m_services.TempDirectory)
        return QString();
    return QDir(m_services.TempDirectory()).filePath(Name() + QStringLiteral(".adb"));
}

void TasOptimizerProject::adoptSharedWorkingDatabase()
{
    // A working copy under the plain name may be another project's (one of
    // the same name elsewhere); it is taken only when it is byte for byte
    // this project's database, as a save or an open leaves it.
    const QString shared = sharedWorkingDatabaseFile();
    const QString own = WorkingDatabaseFile();
    if (shared.isEmpty() || QFileInfo::exists(own) || !QFileInfo::exists(shared)
        || !QFileInfo::exists(DatabaseFile()) || !TasDatabaseFile::SameContent(shared, DatabaseFile()))
        return;
    if (TasDatabaseFile::Rename(shared, own))
        log(QStringLiteral("The working results database %1 is now %2").arg(shared, own));
}

QString TasOptimizerProject::readOnlyResultsFile() const
{
    // The working copy is newer while a run (or unsaved work) goes on
    // beside this reader; otherwise the project's own database is current.
    const QString working = WorkingDatabaseFile();
    const QString project = DatabaseFile();
    const bool hasWorking = TasDatabaseFile::Exists(working);
    const bool hasProject = TasDatabaseFile::Exists(project);
    if (hasWorking && (!hasProject || TasDatabaseFile::ModifiedTime(working) > TasDatabaseFile::ModifiedTime(project)))
        return working;
    return project;
}

bool TasOptimizerProject::CanStoreResults(QString* error) const
{
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_open)
        return refuse(QStringLiteral("No project is open"));
    if (m_readOnly)
        return refuse(QStringLiteral("The project %1 was opened for reading only").arg(m_fileName));
    const TasResultsDatabase::Condition condition = m_results->ResultsCondition();
    if (condition == TasResultsDatabase::Condition::Damaged || condition == TasResultsDatabase::Condition::Unavailable)
        return refuse(m_results->Problem());
    // A run whose project file cannot be written could not be resumed: its
    // next open would read the old run state beside the new results.
    if (QString problem; !TasWholeFileWriter::CanReplace(m_fileName, &problem))
        return refuse(QStringLiteral("The project cannot be saved: %1").arg(problem));
    if (m_results->IsOpen())
        return true;
    const QString folder = QFileInfo(WorkingDatabaseFile()).absolutePath();
    if (!QDir().mkpath(folder))
        return refuse(QStringLiteral("The folder %1 for the working results database cannot be made").arg(folder));
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-test-XXXXXX")));
    if (!probe.open())
        return refuse(QStringLiteral("The folder %1 for the working results database cannot be written (%2)")
                          .arg(folder, probe.errorString()));
    return true;
}

QString TasOptimizerProject::WithProjectExtension(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".opj"));
}

void TasOptimizerProject::createObjects()
{
    m_setup = std::make_unique<TOptimizationSetupObject>();
    m_global = std::make_unique<TOptimizationGlobalStateObject>();
    m_generator = std::make_unique<TOptimizationStateObject>();
    m_results = std::make_unique<TasResultsDatabase>();
    m_results->SetValueFormat(m_services.Format);
    TasResultsCallbacks callbacks;
    TasMessageDialog* dialog = m_services.Dialog;
    callbacks.Confirm = [dialog](const QString& question) {
        return !dialog
            || dialog->ShowMessageDialog(question, MessageType::Confirmation, MessageButton::YesNo,
                                         MessageButton::Yes)
            == MessageResult::Yes;
    };
    callbacks.ShowMessage = [dialog](const QString& message) {
        if (dialog)
            dialog->ShowMessageDialog(message, MessageType::Information, MessageButton::OK);
    };
    callbacks.Log = m_services.Log;
    callbacks.IndexProgress = m_services.IndexProgress;
    m_results->SetCallbacks(callbacks);
    m_resultsStore = std::make_unique<TasDatabaseResultsStore>(*m_results);
    for (TasResultViewObserver* view : std::as_const(m_resultViews))
        m_results->AddObserver(view);
    for (TasProjectViewSettings* settings : std::as_const(m_viewSettings))
        settings->ResetViewSettings();
    Optimizing = false;
    Suspended = false;
    Computers.clear();
    StringColumnWidth = QStringLiteral("100");
    m_viewKeys.clear();
    m_chartSnapshot.Clear();
}

void TasOptimizerProject::SyncResultsSetup()
{
    TasResultsSetup setup;
    setup.Loaded = m_open;
    for (const TOptimizationSetupItem& rule : m_setup->Items())
        setup.RuleKinds.append(rule.OpType);
    setup.WalkForward = m_setup->WalkForward == 1 || m_setup->WalkForward == 2;
    setup.KeepCurrentStats = m_setup->KeepDef;
    m_results->SetSetup(setup);
}

void TasOptimizerProject::CloseProject()
{
    if (m_open)
        settleCheckpoints();
    if (m_results)
        m_results->CloseResults();
    m_open = false;
    m_readOnly = false;
    m_fileName.clear();
    createObjects();
    m_lock.reset();
}

bool TasOptimizerProject::lockProject(const QString& fileName, QString* error)
{
    auto lock = std::make_unique<TasProjectLock>(fileName);
    QString holder;
    QString problem;
    if (!lock->TryLock(&holder, &problem)) {
        if (error)
            *error = problem.isEmpty()
                ? QStringLiteral("The project %1 is open in %2").arg(fileName, holder)
                : QStringLiteral("The project %1 cannot be locked against other optimizers: %2").arg(fileName, problem);
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

TasOptimizerProject::OpenResult TasOptimizerProject::readProjectFile(TasKeyValueList& list, QString& problem)
{
    // Every writer ends each line with a line end and writes the counts and
    // codes that the checks look for: a file that lacks them was cut short or
    // damaged, and reading it would lose the setup or the run on the next save.
    if (!list.LoadFromFile(m_fileName, &problem, TasKeyValueList::FileCheck::Complete))
        return OpenResult::Unreadable;
    const QString version = list.Get(QStringLiteral("VERSION"));
    if (version.isEmpty() && m_readOnly) {
        problem = QStringLiteral("it is a version 1 project; open it with the window or run it to convert it");
        return OpenResult::NotConverted;
    }
    if (version.isEmpty()) {
        const int answer = m_services.Dialog
            ? m_services.Dialog->ShowMessageDialog(QStringLiteral("Convert version 1 project to latest format?"),
                                                   MessageType::Confirmation, MessageButton::YesCancel,
                                                   MessageButton::Yes)
            : MessageResult::Cancel;
        if (answer != MessageResult::Yes || !convertVersion1Project(list)) {
            problem = QStringLiteral("it is a version 1 project that was not converted");
            return OpenResult::NotConverted;
        }
    } else if (version != QLatin1String("2")) {
        problem = QStringLiteral("it has VERSION=%1, which this program does not read").arg(version);
        return OpenResult::Unreadable;
    }
    // A file that holds only its setup (written by a script or another
    // tool) has no run yet: the run state takes its defaults. This program
    // writes the run state around the setup (the global state before it,
    // the generator's after it), so a file of its own that was cut short
    // still holds some of it and is checked whole.
    static const char* const runStateKeys[] = {"TotalCases", "StateCount", "PendingCaseCount", "IterationCount",
                                               "StateItemCount"};
    bool hasRunState = false;
    for (const char* key : runStateKeys)
        hasRunState = hasRunState || list.Contains(QLatin1String(key));
    if (!hasRunState) {
        if (KeyValue::ReadBool(list, QStringLiteral("Optimizing")) || KeyValue::ReadBool(list, QStringLiteral("Suspended"))) {
            problem = QStringLiteral("it says a run is under way but holds no run state (TotalCases is missing)");
            return OpenResult::Unreadable;
        }
        return TOptimizationSetupObject::CheckKeys(list, QString(), &problem) ? OpenResult::Opened
                                                                               : OpenResult::Unreadable;
    }
    if (!TOptimizationGlobalStateObject::CheckKeys(list, QString(), &problem)
        || !TOptimizationSetupObject::CheckKeys(list, QString(), &problem)
        || !TOptimizationStateObject::CheckKeys(list, QString(), &problem))
        return OpenResult::Unreadable;
    return OpenResult::Opened;
}

TasOptimizerProject::OpenResult TasOptimizerProject::OpenProject(const QString& path, QString* error,
                                                                  DamagedResults damaged)
{
    return openProject(path, error, damaged, false);
}

TasOptimizerProject::OpenResult TasOptimizerProject::OpenProjectReadOnly(const QString& path, QString* error)
{
    return openProject(path, error, DamagedResults::Refuse, true);
}

TasOptimizerProject::OpenResult TasOptimizerProject::openProject(const QString& path, QString* error,
                                                                  DamagedResults damaged, bool readOnly)
{
    CloseProject();
    if (!readOnly && !lockProject(QFileInfo(path).absoluteFilePath(), error))
        return OpenResult::Locked;
    m_readOnly = readOnly;
    m_fileName = QFileInfo(path).absoluteFilePath();
    // A file written by a checkpoint: the run's results are in the working
    // database, newer than the project's, and are taken without a question.
    bool runCheckpoint = false;
    if (QFileInfo::exists(m_fileName)) {
        TasKeyValueList list;
        QString problem;
        if (const OpenResult result = readProjectFile(list, problem); result != OpenResult::Opened) {
            if (error)
                *error = QStringLiteral("The project file %1 cannot be used: %2").arg(m_fileName, problem);
            CloseProject();
            return result;
        }
        const TasFastFileLoader loader = TasFastFileLoader::FromList(list);
        runCheckpoint = KeyValue::ReadBool(loader, QStringLiteral("RunCheckpoint"));
        readWindowBlock(loader, list);
        m_global->ReadKeys(loader, QString());
        m_setup->ReadKeys(loader, QString());
        m_generator->ReadKeys(loader, QString());
        if (m_global->HasRandomSeed)
            m_random.SetSeed(m_global->RandomSeed);
    } else if (readOnly) {
        if (error)
            *error = QStringLiteral("The project file %1 does not exist").arg(m_fileName);
        CloseProject();
        return OpenResult::Unreadable;
    }
    m_open = true;
    SyncResultsSetup();
    if (readOnly) {
        m_results->SetProjectPath(DatabaseFile());
        const QString source = readOnlyResultsFile();
        m_results->OpenResultsReadOnly(source);
        // A damaged project database is told even when the working copy is
        // read, as opening the project to work on it would.
        const QString other = source == DatabaseFile() ? WorkingDatabaseFile() : DatabaseFile();
        const TasResultsFileCheck otherCheck = TasResultsFileCheck::Check(other);
        if (otherCheck.Result() == TasResultsFileCheck::State::Damaged) {
            if (error)
                *error = QStringLiteral("The results database %1 is damaged (%2); it is left as it is")
                             .arg(other, otherCheck.Problem());
            CloseProject();
            return OpenResult::ResultsDamaged;
        }
        if (m_results->ResultsCondition() == TasResultsDatabase::Condition::Damaged) {
            if (error)
                *error = m_results->Problem();
            CloseProject();
            return OpenResult::ResultsDamaged;
        }
        if (!loadSnapshot(error)) {
            CloseProject();
            return OpenResult::Unreadable;
        }
        return OpenResult::Opened;
    }
    // A damaged snapshot is refused before anything else of the project is
    // touched: a run must never send it to the nodes.
    if (!loadSnapshot(error)) {
        CloseProject();
        return OpenResult::Unreadable;
    }
    adoptSharedWorkingDatabase();
    m_results->SetWorkingPath(WorkingDatabaseFile());
    m_results->SetProjectPath(DatabaseFile());
    m_results->OpenResults(false, true, runCheckpoint);
    if (m_results->ResultsCondition() == TasResultsDatabase::Condition::Damaged) {
        QStringList keptAs;
        if (damaged == DamagedResults::Refuse || !m_results->SetAsideDamaged(&keptAs)) {
            if (error)
                *error = m_results->Problem();
            CloseProject();
            return OpenResult::ResultsDamaged;
        }
        for (const QString& file : std::as_const(keptAs))
            log(QStringLiteral("The damaged results database was kept as %1").arg(file));
        m_results->OpenResults(false, true, runCheckpoint);
    }
    return OpenResult::Opened;
}

void TasOptimizerProject::log(const QString& line) const
{
    if (m_services.Log)
        m_services.Log(line);
}

void TasOptimizerProject::readWindowBlock(const TasKeyValueReader& keys, const TasKeyValueList& list)
{
    Optimizing = KeyValue::ReadBool(keys, QStringLiteral("Optimizing"));
    Suspended = KeyValue::ReadBool(keys, QStringLiteral("Suspended"));
    m_results->SetIndexStr(keys.Get(QStringLiteral("IndexStr")));
    StringColumnWidth = keys.Get(QStringLiteral("StringColumnWidth"));
    if (StringColumnWidth.isEmpty())
        StringColumnWidth = QStringLiteral("100");
    Computers = KeyValue::LoadListBlock(keys, QStringLiteral("Computers_"));
    StatVisibilityGrid grid(m_results->StatVisibility());
    KeyValue::LoadGridBlock(keys, QStringLiteral("VisualGrid_"), grid);
    QSet<QString> seen;
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = list.Name(i);
        if (viewGroupOf(name) < 0 || seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        m_viewKeys.append({name, list.ValueAt(i)});
    }
    for (TasProjectViewSettings* settings : std::as_const(m_viewSettings))
        settings->ReadViewSettings(keys);
}

TasOptimizerProject::WindowBlock TasOptimizerProject::windowBlock() const
{
    WindowBlock block{Optimizing, Suspended, m_results->IndexStr(), StringColumnWidth, Computers,
                      m_results->StatVisibility(), m_viewKeys, {}, {}};
    // Views write their own keys in place of those read; they are asked
    // here, on their own thread.
    for (const TasProjectViewSettings* settings : m_viewSettings) {
        settings->WriteViewSettings(block.Provided);
        block.Owned << settings->ViewKeyPrefixes();
    }
    return block;
}

void TasOptimizerProject::WindowBlock::Write(TasKeyValueList& list)
{
    list.SetBool(QStringLiteral("Optimizing"), Optimizing);
    list.SetBool(QStringLiteral("Suspended"), Suspended);
    list.SetValue(QStringLiteral("IndexStr"), IndexStr);
    list.SetValue(QStringLiteral("StringColumnWidth"), StringColumnWidth);
    list.SaveListBlock(Computers, QStringLiteral("Computers_"));
    StatVisibilityGrid grid(Visibility);
    KeyValue::SaveGridBlock(grid, QStringLiteral("VisualGrid_"), list);
    auto isOwned = [this](const QString& name) {
        for (const QString& prefix : std::as_const(Owned))
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                return true;
        return false;
    };
    for (int group = 0; group < viewKeyGroups().size(); ++group) {
        for (const auto& [name, value] : ViewKeys)
            if (viewGroupOf(name) == group && !isOwned(name))
                list.SetValue(name, value);
        for (int i = 0; i < Provided.Count(); ++i)
            if (viewGroupOf(Provided.Name(i)) == group)
                list.SetValue(Provided.Name(i), Provided.ValueAt(i));
    }
    for (int i = 0; i < Provided.Count(); ++i)
        if (viewGroupOf(Provided.Name(i)) < 0)
            list.SetValue(Provided.Name(i), Provided.ValueAt(i));
}

void TasOptimizerProject::AddResultView(TasResultViewObserver* view)
{
    if (!view || m_resultViews.contains(view))
        return;
    m_resultViews.append(view);
    m_results->AddObserver(view);
}

void TasOptimizerProject::RemoveResultView(TasResultViewObserver* view)
{
    m_resultViews.removeAll(view);
    m_results->RemoveObserver(view);
}

void TasOptimizerProject::AddViewSettings(TasProjectViewSettings* settings)
{
    if (settings && !m_viewSettings.contains(settings))
        m_viewSettings.append(settings);
}

void TasOptimizerProject::RemoveViewSettings(TasProjectViewSettings* settings)
{
    m_viewSettings.removeAll(settings);
}

TasKeyValueList TasOptimizerProject::ProjectKeys() const
{
    TasKeyValueList list;
    list.SetValue(QStringLiteral("VERSION"), QStringLiteral("2"));
    windowBlock().Write(list);
    m_global->WriteKeys(list, QString());
    m_setup->WriteKeys(list, QString());
    m_generator->WriteKeys(list, QString());
    return list;
}

bool TasOptimizerProject::SaveProject(bool continueWorking, QString* error)
{
    if (!m_open)
        return false;
    if (m_readOnly) {
        if (error)
            *error = QStringLiteral("The project %1 was opened for reading only").arg(m_fileName);
        return false;
    }
    settleCheckpoints();
    m_global->HasRandomSeed = true;
    m_global->RandomSeed = m_random.Seed();
    QStringList problems;
    QString problem;
    const bool written = ProjectKeys().SaveToFile(m_fileName, &problem);
    if (!written)
        problems << problem;
    if (m_results->IsOpen()) {
        // The project database is replaced only beside a project file that
        // describes it; otherwise the results stay in the working copy,
        // which the next open offers as the newer one.
        if (written && !m_results->SaveResults(&problem) && !problem.isEmpty())
            problems << problem;
        else if (!written)
            m_results->CloseResults();
        if (continueWorking)
            m_results->OpenResults(true, false);
    }
    // The snapshot belongs with the run the project file describes: beside
    // an older project file a newer snapshot would be sent to the nodes.
    if (written && !saveSnapshot(&problem))
        problems << problem;
    if (!problems.isEmpty()) {
        for (const QString& line : std::as_const(problems))
            log(line);
        if (error)
            *error = problems.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

bool TasOptimizerProject::SaveProjectAs(const QString& path, QString* error)
{
    if (!m_open)
        return false;
    if (m_readOnly) {
        if (error)
            *error = QStringLiteral("The project %1 was opened for reading only").arg(m_fileName);
        return false;
    }
    const QString fileName = QFileInfo(WithProjectExtension(path)).absoluteFilePath();
    std::unique_ptr<TasProjectLock> oldLock;
    if (fileName != m_fileName) {
        oldLock = std::move(m_lock);
        if (!lockProject(fileName, error)) {
            m_lock = std::move(oldLock);
            if (error)
                log(*error);
            return false;
        }
    }
    settleCheckpoints();
    // The project database under the new name is a copy of the working
    // database in use; work then goes on in a working copy of the new name.
    // The copy is made first: a project file is written only beside the
    // results it describes.
    const QString oldName = m_fileName;
    const QString oldWorking = WorkingDatabaseFile();
    m_results->CommitPending();
    const bool wasOpen = m_results->IsOpen();
    if (wasOpen)
        m_results->CloseResults();
    const bool copyResults = m_results->WorkingIsCurrent() && QFileInfo::exists(oldWorking);
    m_fileName = fileName;
    const QString newDatabase = DatabaseFile();
    const QStringList made = {newDatabase, m_fileName, SnapshotFile(), SnapshotTimeFile()};
    QSet<QString> existed;
    for (const QString& file : made)
        if (QFileInfo::exists(file))
            existed.insert(file);
    m_global->HasRandomSeed = true;
    m_global->RandomSeed = m_random.Seed();
    QString problem;
    // Read-only files or folders are found before anything is replaced.
    bool saved = true;
    for (const QString& file : made)
        saved = saved && TasWholeFileWriter::CanReplace(file, &problem);
    // Results already at the new name (another project's) stay aside until
    // the project file beside the copy is written, and come back if it is
    // not: they are never left beside a project file they do not belong to.
    QString aside;
    if (saved && copyResults && existed.contains(newDatabase)) {
        aside = asideName(newDatabase);
        if (aside.isEmpty() || !TasDatabaseFile::Rename(newDatabase, aside)) {
            problem = QStringLiteral("The results file %1 cannot be moved aside while it is replaced").arg(newDatabase);
            aside.clear();
            saved = false;
        }
    }
    saved = saved && (!copyResults || TasDatabaseFile::Copy(oldWorking, newDatabase, &problem));
    saved = saved && ProjectKeys().SaveToFile(m_fileName, &problem);
    saved = saved && saveSnapshot(&problem);
    if (!saved) {
        // What this save made at the new name goes again, and work goes on
        // under the old name as before.
        for (const QString& file : made) {
            if (file == newDatabase && !aside.isEmpty()) {
                TasDatabaseFile::Remove(file);
                if (!TasDatabaseFile::Rename(aside, file))
                    problem += QStringLiteral(" The results that were at %1 are kept as %2.").arg(file, aside);
                continue;
            }
            if (existed.contains(file))
                continue;
            if (file == newDatabase)
                TasDatabaseFile::Remove(file);
            else
                QFile::remove(file);
        }
        m_fileName = oldName;
        if (oldLock)
            m_lock = std::move(oldLock);
        log(problem);
        if (error)
            *error = QStringLiteral("The project was not saved as %1; it stays %2. %3").arg(fileName, oldName, problem);
        if (wasOpen)
            m_results->OpenResults(true, false);
        return false;
    }
    if (!aside.isEmpty() && !TasDatabaseFile::Remove(aside))
        log(QStringLiteral("The replaced results file %1 could not be deleted").arg(aside));
    m_results->SetWorkingPath(WorkingDatabaseFile());
    m_results->SetProjectPath(DatabaseFile());
    m_results->OpenResults(false, false);
    return true;
}

bool TasOptimizerProject::loadSnapshot(QString* error)
{
    m_snapshotWritten.clear();
    m_snapshotTimeWritten = -1;
    QString problem;
    const TDateTime now = m_services.Now ? m_services.Now() : DateTime::Now();
    if (!TasChartSnapshotFile::Read(SnapshotFile(), SnapshotTimeFile(), m_services.Format, now, m_chartSnapshot,
                                    &problem)) {
        if (error)
            *error = QStringLiteral("The chart snapshot file %1 cannot be used: %2. Delete it to open the project "
                                    "without a snapshot (Update takes a new one).")
                         .arg(SnapshotFile(), problem);
        return false;
    }
    if (m_chartSnapshot.Exists) {
        m_snapshotWritten = m_chartSnapshot.Lines;
        m_snapshotTimeWritten = m_chartSnapshot.Time;
    }
    return true;
}

bool TasOptimizerProject::saveSnapshot(QString* error)
{
    if (!m_chartSnapshot.Exists)
        return true;
    if (!TasChartSnapshotFile::Write(SnapshotFile(), SnapshotTimeFile(), m_chartSnapshot, error))
        return false;
    m_snapshotWritten = m_chartSnapshot.Lines;
    m_snapshotTimeWritten = m_chartSnapshot.Time;
    m_snapshotFailed->store(false);
    return true;
}

void TasOptimizerProject::settleCheckpoints()
{
    if (!m_services.Writer)
        return;
    for (const QString& file : {m_fileName, SnapshotTimeFile()})
        m_services.Writer->Discard(file);
    // A snapshot job dropped here is owed to the disk still.
    m_snapshotFailed->store(true);
}

void TasOptimizerProject::WriteCheckpoint(bool optimizing)
{
    if (!m_open || m_readOnly)
        return;
    // The project's objects are copied here (their texts are shared, so
    // this is cheap) and written out by the writer thread.
    m_global->HasRandomSeed = true;
    m_global->RandomSeed = m_random.Seed();
    auto window = std::make_shared<WindowBlock>(windowBlock());
    window->Optimizing = optimizing;
    window->Suspended = optimizing;
    auto global = std::make_shared<TOptimizationGlobalStateObject>();
    global->CopyStateFrom(*m_global);
    auto setup = std::make_shared<TOptimizationSetupObject>(*m_setup);
    auto generator = std::make_shared<TOptimizationStateObject>();
    generator->CopyStateFrom(*m_generator);
    auto produce = [window, global, setup, generator, optimizing] {
        TasKeyValueList list;
        list.SetValue(QStringLiteral("VERSION"), QStringLiteral("2"));
        window->Write(list);
        list.SetBool(QStringLiteral("RunCheckpoint"), true);
        if (optimizing)
            global->WriteSuspendedKeys(list, QString(), *generator);
        else
            global->WriteKeys(list, QString());
        setup->WriteKeys(list, QString());
        generator->WriteKeys(list, QString());
        return list.Text().toUtf8();
    };
    if (m_services.Writer)
        m_services.Writer->Write(m_fileName, produce);
    else if (QString problem; !TasWholeFileWriter::WriteFile(m_fileName, produce(), &problem))
        log(problem);
    // A snapshot whose files failed is written again at the next checkpoint.
    const bool snapshotFailed = m_snapshotFailed->exchange(false);
    if (!m_chartSnapshot.Exists
        || (!snapshotFailed && m_chartSnapshot.Lines == m_snapshotWritten
            && m_chartSnapshot.Time == m_snapshotTimeWritten))
        return;
    m_snapshotWritten = m_chartSnapshot.Lines;
    m_snapshotTimeWritten = m_chartSnapshot.Time;
    auto writeSnapshot = [lines = SnapshotFile(), time = SnapshotTimeFile(), snapshot = m_chartSnapshot,
                          failed = m_snapshotFailed](QString* error) {
        const bool written = TasChartSnapshotFile::Write(lines, time, snapshot, error);
        if (!written)
            failed->store(true);
        return written;
    };
    // The two snapshot files are one job, known by the time file (written
    // first).
    if (m_services.Writer)
        m_services.Writer->Run(SnapshotTimeFile(), writeSnapshot);
    else if (QString problem; !writeSnapshot(&problem))
        log(problem);
}

bool TasOptimizerProject::convertVersion1Project(TasKeyValueList& list)
{
    const QString folder = QFileInfo(m_fileName).dir().path();
    const QString project = QDir(folder).filePath(Name() + QStringLiteral(".edb"));
    const QString working = m_services.TempDirectory
        ? QDir(m_services.TempDirectory()).filePath(Name() + QStringLiteral(".edb"))
        : QString();
    const QFileInfo projectInfo(project);
    const QFileInfo workingInfo(working);
    // The copies are made whole (an older copy stays until a new one is
    // complete); one that fails is told in the log.
    for (const QString& file : {project, working, m_fileName, SnapshotFile()})
        if (QString problem; !file.isEmpty() && QFileInfo::exists(file)
                             && !TasDatabaseFile::Copy(file, version1CopyName(file), &problem))
            log(QStringLiteral("No copy of the first-format file %1 was kept: %2").arg(file, problem));
    if (!projectInfo.exists() && !workingInfo.exists())
        return false;
    // The databases of the first format need the old database engine, which
    // this program does not have: the first conversion tried fails.
    const bool workingFirst = projectInfo.exists() && workingInfo.exists()
        ? !(workingInfo.lastModified() > projectInfo.lastModified())
        : workingInfo.exists();
    const QString first = workingFirst ? working : project;
    if (m_services.Dialog)
        m_services.Dialog->ShowMessageDialog(QStringLiteral("Error opening EasyTable database file '") + first
                                                 + QStringLiteral("'."),
                                             MessageType::Error, MessageButton::OK);
    Q_UNUSED(list);
    return false;
}

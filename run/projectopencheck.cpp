/*
 * Finds, without changing anything, what opening a project would refuse, checking in order:
 * another live process holding its lock, a project file that does not load complete, an unknown
 * VERSION or failing key checks, then a damaged results database. The first problem found decides
 * the result and the message.
 */
#include "run/projectopencheck.h"

#include "project/keyvaluelist.h"
#include "results/resultsfilecheck.h"
#include "run/projectlock.h"

#include <QDir>
#include <QFileInfo>

namespace {

using OpenResult = TasOptimizerProject::OpenResult;

// Sets *error only when the caller asked for it; the result passes through unchanged.
OpenResult refuse(OpenResult result, const QString& text, QString* error)
{
    if (error)
        *error = text;
    return result;
}

} // namespace

OpenResult TasProjectOpenCheck::Check(const QString& path, const QString& currentFile, QString* error,
                                      TasOptimizerProject::DamagedResults damaged)
{
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    QString holder;
    // Paths are compared in absolute form, so the open project's own lock never refuses. A lock
    // file that cannot be made gives HeldElsewhere false, so only a live holder refuses here.
    if (file != currentFile && TasProjectLock::HeldElsewhere(file, &holder))
        return refuse(OpenResult::Locked, QStringLiteral("The project %1 is open in %2").arg(file, holder), error);
    // A file that does not exist yet passes: there is nothing to read or lock.
    if (!info.exists())
        return OpenResult::Opened;
    TasKeyValueList list;
    QString problem;
    bool sound = list.LoadFromFile(file, &problem, TasKeyValueList::FileCheck::Complete);
    const QString version = sound ? list.Get(QStringLiteral("VERSION")) : QString();
    // A file without VERSION is let through as it loaded, and the key checks below are skipped for
    // it.
    if (sound && !version.isEmpty() && version != QLatin1String("2")) {
        problem = QStringLiteral("it has VERSION=%1, which this program does not read").arg(version);
        sound = false;
    }
    // The three checks stop at the first that fails, leaving its reason in problem.
    if (sound && !version.isEmpty())
        sound = TOptimizationGlobalStateObject::CheckKeys(list, QString(), &problem)
            && TOptimizationSetupObject::CheckKeys(list, QString(), &problem)
            && TOptimizationStateObject::CheckKeys(list, QString(), &problem);
    if (!sound)
        return refuse(OpenResult::Unreadable,
                      QStringLiteral("The project file %1 cannot be used: %2").arg(file, problem), error);
    // With SetAside the database is not looked at.
    if (damaged == TasOptimizerProject::DamagedResults::SetAside)
        return OpenResult::Opened;
    // The database sits beside the project under its complete base name: "run.v1.opj" gives
    // "run.v1.adb".
    const QString database = info.dir().filePath(info.completeBaseName() + QStringLiteral(".adb"));
    const TasResultsFileCheck check = TasResultsFileCheck::Check(database);
    if (check.Result() == TasResultsFileCheck::State::Damaged)
        return refuse(OpenResult::ResultsDamaged,
                      QStringLiteral("The results database %1 is damaged (%2); it is left as it is")
                          .arg(database, check.Problem()),
                      error);
    return OpenResult::Opened;
}

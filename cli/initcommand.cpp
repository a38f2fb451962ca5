/*
 * Creates a project file from command line options. The options are read and checked before any
 * file is touched. An existing project is replaced only with --force and never while another
 * process holds its lock. The earlier project's files and working copy are removed before the new
 * project is opened, given the setup and saved.
 */
#include "cli/clicommands.h"
#include "cli/commandcontext.h"
#include "cli/initoptions.h"
#include "cli/rulespec.h"
#include "run/projectlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CliCommands {

namespace {

// A new project starts without results: removes what an earlier project of
// this name left behind, beside the project file and in the temp folder.
void removeEarlierProject(const QString& path, const QString& tempDirectory)
{
    // completeBaseName keeps inner dots: "a.b.opj" gives "a.b".
    const QString name = QFileInfo(path).completeBaseName();
    const QDir folder = QFileInfo(path).dir();
    // Files that do not exist are passed over; QFile::remove just returns false for them.
    for (const QString& extension : {QStringLiteral(".opj"), QStringLiteral(".adb"), QStringLiteral(".snp"),
                                     QStringLiteral(".ssd")})
        QFile::remove(folder.filePath(name + extension));
    // Only this project's own working copy: one of the plain name may belong
    // to a project of the same name in another folder.
    const QString working = QDir(tempDirectory).filePath(TasOptimizerProject::WorkingDatabaseName(path));
    // Removes the working copy together with its -wal and -shm side files, so no leftover of them
    // is opened with the new project.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(working + suffix);
}

} // namespace

int InitCommand(const QStringList& arguments)
{
    TasCommandContext command;
    const TasInitOptions options;
    options.AddTo(command.Parser);
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project file to create."));
    // projectMustExist is false because the file is created here.
    if (const int code = command.Parse(arguments, QStringLiteral("Creates a project.\n\n") + TasRuleSpec::Help(), false);
        code != Continue)
        return code;
    TOptimizationSetupObject setup;
    QString error;
    if (!options.Read(command.Parser, setup, &error))
        return Fail(error, Usage);

    const QString path = TasOptimizerProject::WithProjectExtension(command.Path);
    // An existing file without --force ends with exit code Failed, not Usage.
    if (QFileInfo::exists(path) && !options.Force(command.Parser))
        return Fail(QStringLiteral("%1 exists; --force replaces it and its results").arg(path), Failed);
    if (QString holder; TasProjectLock::HeldElsewhere(path, &holder))
        return Fail(QStringLiteral("The project %1 is open in %2").arg(path, holder), Failed);
    // Made before the folder and clean-up steps because the temp folder comes from the session's
    // directories.
    command.MakeSession();
    TasOptimizerSession& session = *command.Session;
    const QDir folder = QFileInfo(path).dir();
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return Fail(QStringLiteral("cannot create the folder %1").arg(folder.path()), Failed);
    removeEarlierProject(path, session.Directories().TempDirectory());
    // Open uses command.Path, so it must hold the path with the project extension.
    command.Path = path;
    if (const int code = command.Open(); code != Continue)
        return code;
    // Replaces whatever setup Open loaded with the one built from the options; this must come
    // before SyncResultsSetup and the save.
    session.Project().Setup() = setup;
    session.Project().SyncResultsSetup();
    if (!session.Project().SaveProject(false))
        return Fail(QStringLiteral("cannot write %1").arg(path), Failed);
    Out() << "Created " << path << " with " << setup.ItemCount() << " rules." << Qt::endl;
    return Ok;
}

} // namespace CliCommands

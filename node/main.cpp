/*
 * Program entry. It reads the options and either prints help, or finds the data directory and
 * builds the workspace from a file or the built-in charts. It then either prints the workspace or
 * starts the TCP server and an optional UDP announcer, and runs the event loop. Exit code 2 covers
 * bad options, a missing data directory and workspace errors; 1 covers a failed listen.
 */
#include "node/announcer.h"
#include "node/nodelog.h"
#include "node/nodeoptions.h"
#include "node/nodeserver.h"
#include "node/workspace.h"
#include "node/workspacefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>

#include <cstdio>

using namespace QuorvantaNode;

namespace {

// Logs the error with the program prefix and passes the code back, so callers can write return
// fail(...).
int fail(int code, const QString& message)
{
    TasNodeLog::Error(QStringLiteral("quorvanta-node: error: ") + message);
    return code;
}

// The data directory: the one named, or the first default that exists.
bool dataDirectory(const TasNodeOptions& options, QString& dir, QString& error)
{
    // A directory named by option must exist; a missing one is an error, not a fallback.
    if (!options.DataDir.isEmpty()) {
        if (!QFileInfo(options.DataDir).isDir()) {
            error = QStringLiteral("data directory \"%1\" does not exist").arg(options.DataDir);
            return false;
        }
        dir = options.DataDir;
        return true;
    }
    // Defaults are found relative to the executable's directory, not the working directory, and
    // the first of the two that exists wins.
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const char* candidate : { "../data", "../../data" }) {
        const QString path = QDir::cleanPath(programDir.filePath(QLatin1String(candidate)));
        if (QFileInfo(path).isDir()) {
            dir = path;
            return true;
        }
    }
    // Finding no directory is not an error: dir is left empty, and the start-up line then says
    // "synthetic only".
    dir.clear();
    return true;
}

// The announced address is the explicit option, else the listen address when it is not a wildcard,
// else the first non-loopback IPv4 address of the machine, else the loopback address.
QString announcedAddress(const TasNodeOptions& options)
{
    if (!options.AnnounceAddress.isEmpty())
        return options.AnnounceAddress;
    if (options.Listen != QHostAddress::AnyIPv4 && options.Listen != QHostAddress::Any
        && options.Listen != QHostAddress::AnyIPv6)
        return options.Listen.toString();
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TasNodeOptions options;
    QString error;
    if (!TasNodeOptions::Parse(app.arguments(), options, error))
        return fail(2, error + QStringLiteral(" (see --help)"));
    if (options.Help) {
        std::fputs(TasNodeOptions::HelpText().toUtf8().constData(), stdout);
        return 0;
    }
    TasNodeLog::SetVerbose(options.Verbose);

    QString dataDir;
    if (!dataDirectory(options, dataDir, error))
        return fail(2, error);
    TasWorkspace workspace(std::make_shared<TasPriceStore>(dataDir));
    workspace.SetCaseDelayMs(options.CaseDelayMs);
    // Workers 0 leaves the workspace's own worker count.
    if (options.Workers > 0)
        workspace.SetWorkerCount(options.Workers);
    if (options.WorkspaceFile.isEmpty())
        TasWorkspaceFile::AddDefaultCharts(workspace);
    else if (!TasWorkspaceFile::Load(options.WorkspaceFile, workspace, error))
        return fail(2, error);
    // Printing comes after loading, so a loaded file is printed back in the file format.
    if (options.PrintWorkspace) {
        std::fputs(TasWorkspaceFile::ToText(workspace).toUtf8().constData(), stdout);
        return 0;
    }

    TasNodeServer server(workspace, options.Faults, options.MaxConnections);
    if (!server.Listen(options.Listen, options.Port, error))
        return fail(1, error);
    TasNodeLog::Error(QStringLiteral("quorvanta-node: listening on %1:%2, %3 chart windows, data %4")
                          .arg(options.Listen.toString())
                          .arg(server.Port())
                          .arg(workspace.Names().size())
                          .arg(dataDir.isEmpty() ? QStringLiteral("synthetic only") : dataDir));

    TasAnnouncer announcer;
    if (options.AnnounceEvery > 0) {
        // Without --name, the host name in upper case, cut to 15 characters.
        const QString name = options.Name.isEmpty() ? QHostInfo::localHostName().toUpper().left(15) : options.Name;
        announcer.Start(TasAnnouncer::Datagram(name, announcedAddress(options), server.Port()), options.AnnounceTo,
            options.AnnouncePort, options.AnnounceEvery, options.AnnounceCount);
    }
    // Server and announcer live on this stack frame, so they run for as long as the event loop
    // does.
    return app.exec();
}

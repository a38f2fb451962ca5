/*
 * Gives tests the build and source paths from environment variables, loopback ports that the
 * system has just chosen, and whole-file reads and writes that report failure as an empty result
 * or false.
 */
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QUdpSocket>

namespace pmtest {

QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("PARAMORA_BIN_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath();
}

QString binPath(const QString& name)
{
    return QDir(binDir()).filePath(name);
}

QString sourceDir()
{
    return qEnvironmentVariable("PARAMORA_SOURCE_DIR");
}

quint16 freeTcpPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a port; the server closes on return, so another process can take
    // the port before the test binds it.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.setProxy(QNetworkProxy::NoProxy);
    if (!probe.bind(QHostAddress::LocalHost, 0))
        return 0;
    return probe.localPort();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Succeeds only if every byte was written and the flush worked.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace pmtest

#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>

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
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

} // namespace pmtest

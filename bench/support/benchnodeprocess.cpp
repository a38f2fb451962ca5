#include "bench/support/benchnodeprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

BenchNodeProcess::BenchNodeProcess(const QString& data)
{
    // Port 0: the node binds a free port itself and names it, so no other
    // process can take it between a probe and the start.
    m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvanta-node"),
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
            data.isEmpty() ? m_empty.path() : data });
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray log;
    QElapsedTimer timer;
    timer.start();
    while (m_port == 0 && m_process.state() != QProcess::NotRunning && timer.elapsed() < 15000) {
        m_process.waitForReadyRead(50);
        log += m_process.readAllStandardError();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(log));
        if (match.hasMatch())
            m_port = match.captured(1).toInt();
    }
}

BenchNodeProcess::~BenchNodeProcess()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

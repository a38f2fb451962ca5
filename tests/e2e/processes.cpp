/*
 * Starts the quorvanta-node and paramora-cli binaries as child processes for end-to-end tests. A
 * node writes its verbose log to a file in its own temporary data directory, and its port is found
 * by polling that log. A CLI run's stdout is gathered into a growing buffer, which is used both
 * for waiting on output and for the final result. Either object kills a process that is still
 * alive when it is destroyed, then waits up to five seconds for it to end.
 */
#include "tests/e2e/processes.h"

#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace e2e {

NodeProcess::NodeProcess(const QStringList& extraArguments, int port)
    : m_process(std::make_unique<QProcess>())
{
    // The bound port is read back from the log below, so m_port holds the real port even when 0 is
    // passed here.
    QStringList arguments = { QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), m_data.path(),
        QStringLiteral("--verbose") };
    arguments += extraArguments;
    // The verbose log goes to a file: a pipe that nobody reads while a test
    // waits for another process would fill up and stall the node.
    m_logFile = m_data.filePath(QStringLiteral("node.log"));
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(m_logFile);
    m_process->start(pmtest::binPath(QStringLiteral("quorvanta-node")), arguments);
    // On a failed start m_port stays 0, so Started() reports false.
    if (!m_process->waitForStarted(10000))
        return;
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QElapsedTimer timer;
    timer.start();
    // Polls for up to ten seconds, re-reading the whole log every 20 ms; a node that exits before
    // logging its address ends the wait early with m_port still 0.
    while (timer.elapsed() < 10000 && m_port == 0) {
        const QRegularExpressionMatch match = listening.match(Log());
        if (match.hasMatch())
            m_port = match.captured(1).toInt();
        else if (m_process->state() != QProcess::Running)
            break;
        else
            QThread::msleep(20);
    }
}

NodeProcess::~NodeProcess()
{
    Kill();
}

void NodeProcess::Kill()
{
    // The test is NotRunning rather than Running, so a process that is still starting is killed
    // too.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

void NodeProcess::Signal(int signal)
{
    // Only a Running process has a pid to signal.
    if (m_process && m_process->state() == QProcess::Running)
        ::kill(pid_t(m_process->processId()), signal);
}

QString NodeProcess::Log()
{
    QFile file(m_logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

CliResult RunCli(const QStringList& arguments, int timeoutMs)
{
    CliProcess process(arguments);
    return process.Finish(timeoutMs);
}

CliProcess::CliProcess(const QStringList& arguments)
    : m_process(std::make_unique<QProcess>())
{
    m_process->start(pmtest::binPath(QStringLiteral("paramora-cli")), arguments);
    m_process->waitForStarted(10000);
}

CliProcess::~CliProcess()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString CliProcess::Output()
{
    // readAllStandardOutput drains Qt's buffer, so each read is appended to m_out and every call
    // returns all output so far.
    m_out += QString::fromUtf8(m_process->readAllStandardOutput());
    return m_out;
}

bool CliProcess::WaitFor(const std::function<bool(const QString&)>& test, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Every pass re-tests all lines, old ones included. Output is checked before the exit
        // test, so lines written just before the process ends are still seen.
        for (const QString& line : Output().split(QLatin1Char('\n')))
            if (test(line))
                return true;
        if (m_process->state() == QProcess::NotRunning)
            return false;
        // Waits at most 100 ms for new output, so the timeout is checked about that often.
        m_process->waitForReadyRead(100);
    }
    return false;
}

bool CliProcess::WaitForOutput(const QString& text, int timeoutMs)
{
    return WaitFor([&](const QString& line) { return line.contains(text); }, timeoutMs);
}

void CliProcess::Terminate()
{
    ::kill(pid_t(m_process->processId()), SIGTERM);
}

void CliProcess::Kill()
{
    m_process->kill();
    m_process->waitForFinished(5000);
}

qint64 CliProcess::ProcessId() const
{
    return m_process->processId();
}

CliResult CliProcess::Finish(int timeoutMs)
{
    CliResult result;
    // On timeout the process is killed, so its exit status is a crash and ExitCode becomes -1.
    if (!m_process->waitForFinished(timeoutMs)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    result.Out = Output();
    result.Err = QString::fromUtf8(m_process->readAllStandardError());
    result.ExitCode = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    return result;
}

} // namespace e2e

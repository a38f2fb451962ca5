/*
 * A process-wide log on stderr. An atomic flag turns the verbose lines on, one mutex keeps each
 * line whole when threads write at once, and warnings are remembered so each distinct text appears
 * once.
 */
#include "node/nodelog.h"

#include <QDateTime>
#include <QSet>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace QuorvantaNode {

namespace {

std::atomic<bool> verbose { false };
std::mutex writing;

void put(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::lock_guard lock(writing);
    // Text, newline and flush all happen under the lock, so lines from different threads never
    // interleave.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

void TasNodeLog::SetVerbose(bool on)
{
    verbose = on;
}

bool TasNodeLog::Verbose()
{
    return verbose;
}

void TasNodeLog::Write(const QString& line)
{
    if (verbose)
        put(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz ")) + line);
}

void TasNodeLog::Error(const QString& line)
{
    put(line);
}

void TasNodeLog::Warning(const QString& line)
{
    static std::mutex guard;
    // The set has its own lock and grows by each distinct warning for the life of the process; the
    // check and the insert happen under one lock, so two threads with the same line write it once.
    static QSet<QString> written;
    {
        std::lock_guard lock(guard);
        if (written.contains(line))
            return;
        written.insert(line);
    }
    put(QStringLiteral("warning: ") + line);
}

} // namespace QuorvantaNode

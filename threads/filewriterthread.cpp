/*
 * Keeps waiting work in a map keyed by path under one mutex, so a newer job for a key replaces the
 * older one. Execute takes the first entry, records its key in m_writing, runs it unlocked, then
 * records the result and notifies. Discard, Flush and the destructor wait on the same condition
 * variable for the map and m_writing to change. The destructor flushes before it sets m_stopping.
 */
#include "threads/filewriterthread.h"

#include "project/wholefilewriter.h"

TasFileWriterThread::TasFileWriterThread()
{
    WaitUntilParked(5);
    OpenGate();
}

TasFileWriterThread::~TasFileWriterThread()
{
    Flush();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    Stop();
}

void TasFileWriterThread::Write(const QString& path, const QByteArray& content)
{
    // The content is captured by value in the closure, so the caller's buffer may change
    // afterwards.
    Write(path, [content] { return content; });
}

void TasFileWriterThread::Write(const QString& path, std::function<QByteArray()> produce)
{
    Run(path, [path, produce = std::move(produce)](QString* error) {
        return TasWholeFileWriter::WriteFile(path, produce(), error);
    });
}

void TasFileWriterThread::Run(const QString& key, std::function<bool(QString* error)> write)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting[key] = std::move(write);
    }
    m_changed.notify_all();
}

void TasFileWriterThread::Discard(const QString& path)
{
    std::unique_lock lock(m_mutex);
    m_waiting.erase(path);
    m_changed.wait(lock, [&] { return m_writing != path; });
}

void TasFileWriterThread::Flush()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_waiting.empty() && m_writing.isEmpty(); });
}

QString TasFileWriterThread::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

qint64 TasFileWriterThread::WrittenCount() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

void TasFileWriterThread::Execute()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_stopping; });
        // Returns only when nothing waits, so work handed over before stopping is still written.
        if (m_waiting.empty())
            return;
        // std::map orders by key, so waiting files are written in path order, not in arrival
        // order.
        const auto next = m_waiting.begin();
        const QString path = next->first;
        std::function<bool(QString*)> write = std::move(next->second);
        m_waiting.erase(next);
        m_writing = path;
        // Unlocked during the write, so Write and Run may add or replace work meanwhile; new work
        // for the same path waits in the map and runs afterwards.
        lock.unlock();
        QString error;
        const bool written = write(&error);
        // The job and whatever it captured are destroyed before the lock is taken again.
        write = nullptr;
        lock.lock();
        m_writing.clear();
        if (written) {
            ++m_written;
            m_lastError.clear();
        } else {
            m_lastError = error;
        }
        m_changed.notify_all();
    }
}

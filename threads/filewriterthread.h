#pragma once

#include "threads/thread.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

// Writes files on a thread of its own, so that the main thread never waits
// for the disk: Write() hands over a file's new content and returns at once.
// Each file is written whole or not at all (a temporary file beside it,
// flushed to the disk, then renamed over it), so a reader or a crash sees
// either the old or the new content. When newer content for a file arrives
// before the older was written, only the newer is written.
class TasFileWriterThread final : public TasThread {
public:
    TasFileWriterThread();
    // Writes what is waiting, then ends the thread.
    ~TasFileWriterThread() override;

    // Hands over the new content of a file.
    void Write(const QString& path, const QByteArray& content);
    // Hands over a function that makes the new content of a file; it runs on
    // the writer thread, so whatever it reads must be its own.
    void Write(const QString& path, std::function<QByteArray()> produce);
    // Hands over a job that writes one or more files itself (each whole),
    // known by key as a single file is by its path: newer work of that key
    // replaces waiting work, Discard(key) drops it. It runs on the writer
    // thread and returns false with *error naming the file that failed.
    void Run(const QString& key, std::function<bool(QString* error)> write);
    // Drops content of path that waits to be written and returns when no
    // write of path is under way, so that the caller may write it itself.
    void Discard(const QString& path);
    // Returns when everything handed over so far is written (or failed).
    void Flush();

    // The last failure, naming the file; empty when none happened or a
    // write succeeded after it (so that a failure after a recovery is told
    // again).
    QString LastError() const;
    // Files written so far.
    qint64 WrittenCount() const;

protected:
    void Execute() override;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<QString, std::function<bool(QString*)>> m_waiting;
    QString m_writing; // the path being written, empty when idle
    bool m_stopping = false;
    QString m_lastError;
    qint64 m_written = 0;
};

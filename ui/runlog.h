#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

class TasEventQueue;
class TasRunLogSink;

// The run log: what a run does, one time-stamped line per entry, newest
// last, in memory only. Lines are added on the main thread; the list is
// guarded by its own lock so that readers on other threads see it whole.
// Every change posts the refresh request (message 3042) to the refresh
// target through the event queue; the log grid sets its row count then.
class TasRunLog final {
public:
    using Clock = std::function<QDateTime()>;

    // clock empty: the local time.
    explicit TasRunLog(Clock clock = {});
    ~TasRunLog();

    TasRunLog(const TasRunLog&) = delete;
    TasRunLog& operator=(const TasRunLog&) = delete;

    // The window that gets the refresh request; null posts nothing.
    void SetRefreshTarget(QObject* target);
    // The queue that carries the refresh request; null (the default) uses the
    // running TasWorkerThreads, and posts nothing when none runs. The queue
    // must outlive the log.
    void SetEventQueue(TasEventQueue* queue);
    // Sinks are not owned and must be removed before they die.
    void AddSink(TasRunLogSink* sink);
    void RemoveSink(TasRunLogSink* sink);

    // Appends "yy/mm/dd hh:nn:ss " + text; returns the stored line.
    QString AddLogLine(const QString& text);
    // "Clear Log": empties the log and posts the refresh request unless the
    // owner window is closing.
    void ClearLog(bool ownerClosing = false);

    int LineCount() const;
    // Line index counted from the oldest (0); empty outside the log.
    QString Line(int index) const;
    QStringList Lines() const;
    // The newest line, or empty.
    QString LastLine() const;

    // The stamp of a line written at time: "yy/mm/dd hh:nn:ss ".
    static QString Stamp(const QDateTime& time);

private:
    void postRefresh();

    Clock m_clock;
    QPointer<QObject> m_refreshTarget;
    TasEventQueue* m_queue = nullptr;
    std::vector<TasRunLogSink*> m_sinks;
    mutable std::mutex m_lock;
    QStringList m_lines;
};

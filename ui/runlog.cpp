/*
 * Keeps the run log's stamped lines behind a mutex, tells each registered sink of every change and
 * posts a refresh request to the target window. AddLogLine stamps with the clock, notifies sinks,
 * stores the line, then posts. ClearLog empties the list first, then notifies sinks.
 */
#include "ui/runlog.h"

#include "threads/eventqueue.h"
#include "threads/windowmessages.h"
#include "threads/workerthreads.h"
#include "ui/runlogsink.h"

#include <algorithm>

// An empty clock falls back to the current local time.
TasRunLog::TasRunLog(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

TasRunLog::~TasRunLog() = default;

void TasRunLog::SetRefreshTarget(QObject* target)
{
    m_refreshTarget = target;
}

void TasRunLog::SetEventQueue(TasEventQueue* queue)
{
    m_queue = queue;
}

void TasRunLog::AddSink(TasRunLogSink* sink)
{
    // Null and an already added sink are ignored, so each sink hears a line once.
    if (sink != nullptr && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end())
        m_sinks.push_back(sink);
}

void TasRunLog::RemoveSink(TasRunLogSink* sink)
{
    std::erase(m_sinks, sink);
}

QString TasRunLog::Stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yy/MM/dd hh:mm:ss "));
}

QString TasRunLog::AddLogLine(const QString& text)
{
    const QString line = Stamp(m_clock()) + text;
    // Sinks run before the line is stored and outside the lock, so a sink reading LastLine still
    // sees the previous line.
    for (TasRunLogSink* sink : m_sinks)
        sink->LogLineAdded(line);
    {
        std::lock_guard guard(m_lock);
        m_lines.append(line);
    }
    postRefresh();
    return line;
}

void TasRunLog::ClearLog(bool ownerClosing)
{
    {
        std::lock_guard guard(m_lock);
        m_lines.clear();
    }
    for (TasRunLogSink* sink : m_sinks)
        sink->LogCleared();
    if (!ownerClosing)
        postRefresh();
}

int TasRunLog::LineCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_lines.size());
}

QString TasRunLog::Line(int index) const
{
    std::lock_guard guard(m_lock);
    return index >= 0 && index < m_lines.size() ? m_lines[index] : QString();
}

QStringList TasRunLog::Lines() const
{
    std::lock_guard guard(m_lock);
    return m_lines;
}

QString TasRunLog::LastLine() const
{
    std::lock_guard guard(m_lock);
    return m_lines.isEmpty() ? QString() : m_lines.last();
}

void TasRunLog::postRefresh()
{
    // The QPointer reads null once the target is destroyed, so nothing is posted to a window that
    // is gone.
    QObject* target = m_refreshTarget.data();
    if (target == nullptr)
        return;
    if (m_queue != nullptr)
        m_queue->PostEvent(target, PmMessage::RunLogChanged, 0, 0, PmMessage::RetryKeepTrying, 0);
    else
        TasWorkerThreads::PostEvent(target, PmMessage::RunLogChanged);
}

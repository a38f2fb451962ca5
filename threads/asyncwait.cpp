#include "threads/asyncwait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <vector>

namespace TasAsync {

namespace {

// Coroutines of the main thread waiting for the next pass of the event loop,
// in the order their waits ended. One zero-time timer resumes them all: the
// replies of several nodes often end their waits in the same pass, and a
// timer, unlike a posted call, does not write to the event loop's wake-up
// descriptor (a resumption follows every reply of a node).
struct ResumeQueue {
    std::vector<std::coroutine_handle<>> Handles;
    bool Posted = false;
    QPointer<QTimer> Pass;
};

ResumeQueue& mainQueue()
{
    static ResumeQueue queue;
    return queue;
}

void resumeQueued()
{
    ResumeQueue& queue = mainQueue();
    // What the resumed coroutines queue now waits for the next pass.
    std::vector<std::coroutine_handle<>> batch;
    batch.swap(queue.Handles);
    queue.Posted = false;
    for (std::coroutine_handle<> handle : batch)
        handle.resume();
}

} // namespace

void ResumeLater(std::coroutine_handle<> handle)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        handle.resume();
        return;
    }
    if (QThread::currentThread() != application->thread()) {
        QMetaObject::invokeMethod(
            application, [handle] { handle.resume(); }, Qt::QueuedConnection);
        return;
    }
    ResumeQueue& queue = mainQueue();
    queue.Handles.push_back(handle);
    if (queue.Posted)
        return;
    queue.Posted = true;
    if (!queue.Pass) {
        queue.Pass = new QTimer(application);
        queue.Pass->setSingleShot(true);
        queue.Pass->setInterval(0);
        QObject::connect(queue.Pass, &QTimer::timeout, &resumeQueued);
    }
    queue.Pass->start();
}

TimerWait::TimerWait(int ms)
    : m_ms(ms)
{
}

void TimerWait::await_suspend(std::coroutine_handle<> handle)
{
    if (m_ms <= 0) {
        ResumeLater(handle);
        return;
    }
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    // Precise: the waits of a node exchange are short and counted.
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [handle] { ResumeLater(handle); });
    m_timer->start(m_ms);
}

QCoro::Task<> Sleep(int ms)
{
    co_await TimerWait(ms);
}

QCoro::Task<> NextPass()
{
    co_await TimerWait(0);
}

} // namespace TasAsync

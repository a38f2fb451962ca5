#include "threads/asyncwait.h"

#include <QCoreApplication>

namespace TasAsync {

void ResumeLater(std::coroutine_handle<> handle)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        handle.resume();
        return;
    }
    QMetaObject::invokeMethod(
        application, [handle] { handle.resume(); }, Qt::QueuedConnection);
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

#pragma once

#include <QCoroTask>

#include <QMetaObject>
#include <QTimer>

#include <coroutine>
#include <memory>

// Waits of the main thread's coroutines: every one lets the event loop go on
// (other nodes, the window) and resumes its coroutine from the event loop,
// never from inside the signal that ended the wait, so a resumed coroutine
// may delete what emitted it.
//
// g++ 12 miscompiles a co_await in the condition of an if, while or switch
// and in a full expression together with &&, || or ?: (branches are not
// short-circuited; the awaiting coroutine is lost when the awaited one ends,
// above all when the expression holds temporaries). In this program a
// co_await stands only in an expression statement, a declaration, an
// assignment or a co_return, with every conditional part computed before.
namespace TasAsync {

// Resumes handle from the event loop of the current thread (at once when no
// application object exists).
void ResumeLater(std::coroutine_handle<> handle);

// Awaitable: resumes after ms milliseconds (at the next pass of the event
// loop for ms <= 0).
class TimerWait {
public:
    explicit TimerWait(int ms);
    TimerWait(const TimerWait&) = delete;
    TimerWait& operator=(const TimerWait&) = delete;
    // g++ 12 moves a temporary awaiter into the coroutine frame.
    TimerWait(TimerWait&&) = default;
    TimerWait& operator=(TimerWait&&) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept { }

private:
    int m_ms;
    // On the heap: the timer's connection must survive a move of the awaiter.
    std::unique_ptr<QTimer> m_timer;
};

// Pauses the calling coroutine for ms milliseconds.
QCoro::Task<> Sleep(int ms);

// Lets the event loop run once before the calling coroutine goes on.
QCoro::Task<> NextPass();

} // namespace TasAsync

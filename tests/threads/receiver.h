#pragma once

#include "threads/windowmessageevent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <vector>

// A target that records the window messages it receives on the main thread,
// with the time since its clock was started.
class MessageReceiver final : public QObject {
public:
    struct Received {
        quint32 message;
        quint32 wParam;
        qint64 atMs;
    };

    MessageReceiver() { clock.start(); }

    bool event(QEvent* e) override
    {
        if (const TasWindowMessageEvent* m = TasWindowMessageEvent::FromEvent(e)) {
            received.push_back({ m->Message(), m->WParam(), clock.elapsed() });
            return true;
        }
        return QObject::event(e);
    }

    QElapsedTimer clock;
    std::vector<Received> received;
};

// Processes the main thread's events until done() or the time-out.
template <typename Done> bool processEventsUntil(Done done, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

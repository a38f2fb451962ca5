#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal on the main thread while it
// lives: the handlers only write a byte into a socket pair, which the event
// loop reads. The default handlers come back when it goes. One at a time.
class TasInterruptWatcher final : public QObject {
    Q_OBJECT
public:
    explicit TasInterruptWatcher(QObject* parent = nullptr);
    ~TasInterruptWatcher() override;

    // The handlers are in place.
    bool IsWatching() const { return m_notifier != nullptr; }

signals:
    // One per signal received.
    void Interrupted();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

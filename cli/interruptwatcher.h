#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal on the main thread while it
// lives: the handlers only write a byte into a socket pair, which the event
// loop reads. When it goes, SIGINT and SIGTERM are ignored: what follows a
// watched run is the saving of the project and the settings, and an
// interrupt repeated then (a second Ctrl+C, a service manager's second
// SIGTERM) must not kill the program half way. One at a time.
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

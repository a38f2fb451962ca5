#pragma once

#include <QObject>
#include <QUdpSocket>

class TasNodeList;
class TasSchedule;

// Hears node announcements on the UDP port (all local addresses) and
// registers them in the node list. It starts switched off; the scheduler
// sends it the listener toggle (message 3070) every 30 seconds, and each
// toggle switches it on or off, so it listens in alternate 30-second
// periods. Lives on the main thread; datagrams are handled there.
class TasNodeListener final : public QObject {
    Q_OBJECT

public:
    static constexpr int ToggleIntervalMs = 30000;

    // nodes must outlive the listener. schedule null: the scheduler of the
    // running TasWorkerThreads, looked up when the toggle is registered;
    // otherwise it must outlive the listener.
    explicit TasNodeListener(TasNodeList& nodes, TasSchedule* schedule = nullptr, QObject* parent = nullptr);
    // Removes the toggle's timer entry.
    ~TasNodeListener() override;

    // Switches the listener off and sets its port; the first call registers
    // the periodic toggle.
    void SetListenPort(int port);
    // Switches the listener on when off, off when on. A failure to listen
    // leaves it off and is otherwise ignored.
    void ToggleListener();

    bool IsListening() const;
    int ListenPort() const { return m_port; }
    bool ToggleRegistered() const { return m_toggleRegistered; }

protected:
    bool event(QEvent* event) override;

private:
    void readDatagrams();
    void registerToggle();
    TasSchedule* schedule() const;

    TasNodeList& m_nodes;
    TasSchedule* m_schedule;
    QUdpSocket m_socket;
    int m_port = 0;
    bool m_toggleRegistered = false;
};

/*
 * Runs node discovery as a UDP socket on the main thread that a scheduler timer switches on and
 * off. SetListenPort closes the socket, records the port and registers the ListenerToggle timer
 * once. Each ListenerToggle message arrives as an event and makes ToggleListener close a bound
 * socket or bind a closed one. readyRead drains every queued datagram into the node list, and the
 * destructor removes the timer from the same scheduler that registerToggle chose.
 */
#include "host/discovery/nodelistener.h"

#include "host/discovery/nodelist.h"
#include "threads/schedule.h"
#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"
#include "threads/workerthreads.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>

TasNodeListener::TasNodeListener(TasNodeList& nodes, TasSchedule* schedule, QObject* parent)
    : QObject(parent)
    , m_nodes(nodes)
    , m_schedule(schedule)
{
    // Announcements arrive directly; asking the system for a proxy would only
    // cost time (and may itself go out on the network).
    m_socket.setProxy(QNetworkProxy::NoProxy);
    connect(&m_socket, &QUdpSocket::readyRead, this, &TasNodeListener::readDatagrams);
}

TasNodeListener::~TasNodeListener()
{
    // Forgets the timer where registerToggle registered it: with the given schedule, or with the
    // worker threads when none was given.
    if (m_schedule != nullptr)
        m_schedule->Forget(this);
    else
        TasWorkerThreads::Forget(this);
}

TasSchedule* TasNodeListener::schedule() const
{
    if (m_schedule != nullptr)
        return m_schedule;
    TasWorkerThreads* threads = TasWorkerThreads::Instance();
    return threads != nullptr ? &threads->Scheduler().Schedule() : nullptr;
}

void TasNodeListener::registerToggle()
{
    TasSchedule* target = schedule();
    // With no worker threads running there is no scheduler, so m_toggleRegistered stays false and
    // the next SetListenPort tries again.
    if (target == nullptr)
        return;
    target->RegisterTimer(PmMessage::ListenerToggle, this, ToggleIntervalMs, true, PmMessage::RetryKeepTrying);
    m_toggleRegistered = true;
}

void TasNodeListener::SetListenPort(int port)
{
    m_socket.close();
    if (port != m_port)
        m_port = port;
    if (!m_toggleRegistered)
        registerToggle();
}

bool TasNodeListener::IsListening() const
{
    return m_socket.state() == QAbstractSocket::BoundState;
}

void TasNodeListener::ToggleListener()
{
    if (IsListening()) {
        m_socket.close();
        return;
    }
    // Port 0 would listen on a port chosen by the system, where no node
    // announces itself.
    const bool bound = m_port > 0 && m_port <= 65535 && m_socket.bind(QHostAddress::Any, quint16(m_port));
    // After a failed bind the socket is closed again, so the next toggle tries to bind, and the
    // toggle timer is registered once more.
    if (!bound) {
        m_socket.close();
        registerToggle();
    }
}

void TasNodeListener::readDatagrams()
{
    // Every pending datagram is read in one call, because readyRead is not raised again for
    // datagrams that were already queued and left unread.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        m_nodes.RegisterAnnouncement(datagram.data());
    }
}

bool TasNodeListener::event(QEvent* event)
{
    const TasWindowMessageEvent* message = TasWindowMessageEvent::FromEvent(event);
    if (message != nullptr && message->Message() == PmMessage::ListenerToggle) {
        ToggleListener();
        return true;
    }
    return QObject::event(event);
}

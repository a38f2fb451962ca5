/*
 * Tests TasNodeListener, which binds a UDP socket on its listen port and registers the
 * announcements it hears in a TasNodeList. It also enters a ListenerToggle message in a
 * TasSchedule, through which the listener is switched on and off. Setting the port makes that
 * entry once, however often it is set. Applying new ports through the settings switches a running
 * listener off, a port that cannot be bound leaves it off, and destroying the listener removes its
 * entry.
 */
#include "host/discovery/networksettings.h"
#include "host/discovery/nodelist.h"
#include "host/discovery/nodelistener.h"
#include "threads/schedule.h"
#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

class NodeListenerTest : public ::testing::Test {
protected:
    TasNetworkSettings settings;
    // Members are built in order, each from the one above; the schedule's callback does nothing,
    // so entries are only inspected and never run.
    TasNodeList nodes { settings, [] { return QStringLiteral("MYPC"); } };
    TasSchedule schedule { [](const QPointer<QObject>&, quint32, int) {} };
    TasNodeListener listener { nodes, &schedule };
};

} // namespace

TEST_F(NodeListenerTest, AnnouncementOnTheUdpPortIsRegistered)
{
    const quint16 port = pmtest::freeUdpPort();
    ASSERT_NE(port, 0);
    listener.SetListenPort(port);
    EXPECT_FALSE(listener.IsListening());
    listener.ToggleListener();
    ASSERT_TRUE(listener.IsListening());

    QUdpSocket sender;
    // NoProxy sends the datagram straight to localhost instead of through any application-wide
    // proxy setting.
    sender.setProxy(QNetworkProxy::NoProxy);
    const QByteArray datagram("TRADER1 127.0.0.1 9125");
    QElapsedTimer timer;
    timer.start();
    // Bounded: one datagram every 50 ms for at most 2 s.
    while (nodes.Count() == 0 && timer.elapsed() < 2000) {
        sender.writeDatagram(datagram, QHostAddress::LocalHost, port);
        for (int i = 0; i < 10 && nodes.Count() == 0; ++i) {
            // The socket's readyRead is delivered on this thread, so events must be processed
            // here; each outer pass sends once and then polls ten times for 5 ms.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
    }
    const QList<TasNetworkNodeInfo> heard = nodes.CopyNodeList();
    ASSERT_EQ(heard.size(), 1);
    // The key comes from the announced port text, and the node is not local because TRADER1
    // differs from MYPC.
    EXPECT_EQ(heard[0].Name, QStringLiteral("TRADER1_9125"));
    EXPECT_EQ(heard[0].IP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(heard[0].Port, 9125);
    EXPECT_FALSE(heard[0].Local);
}

TEST_F(NodeListenerTest, TheToggleMessageFlipsTheListenerAndIsRegisteredOnce)
{
    const quint16 port = pmtest::freeUdpPort();
    ASSERT_NE(port, 0);
    EXPECT_FALSE(listener.ToggleRegistered());
    listener.SetListenPort(port);
    // Setting the port twice must still leave one entry: every 30000 ms, active and retrying for
    // as long as it takes.
    listener.SetListenPort(port);
    const std::vector<TasSchedulerObject> entries = schedule.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Message, PmMessage::ListenerToggle);
    EXPECT_EQ(entries[0].Target.data(), &listener);
    EXPECT_EQ(entries[0].Interval, 30000);
    EXPECT_TRUE(entries[0].Active);
    EXPECT_EQ(entries[0].RetryMode, PmMessage::RetryKeepTrying);

    TasWindowMessageEvent toggle(PmMessage::ListenerToggle, 0, 0);
    // sendEvent delivers at once on this thread, so the listener's state can be checked right
    // after each toggle.
    QCoreApplication::sendEvent(&listener, &toggle);
    EXPECT_TRUE(listener.IsListening());
    QCoreApplication::sendEvent(&listener, &toggle);
    EXPECT_FALSE(listener.IsListening());

    // A port change switches it off until the next toggle.
    listener.ToggleListener();
    ASSERT_TRUE(listener.IsListening());
    // With the listener passed in, the new UDP port reaches it and it is switched off; no second
    // schedule entry is made.
    settings.ApplyPortEntries(QString::number(pmtest::freeUdpPort()), QStringLiteral("9200"), &listener);
    EXPECT_FALSE(listener.IsListening());
    EXPECT_EQ(listener.ListenPort(), settings.UdpPort());
    EXPECT_EQ(settings.TcpPort(), 9200);
    EXPECT_EQ(schedule.Entries().size(), 1u);
}

TEST_F(NodeListenerTest, APortThatCannotBeBoundLeavesItOff)
{
    listener.SetListenPort(0);
    listener.ToggleListener();
    EXPECT_FALSE(listener.IsListening());

    QUdpSocket holder;
    holder.setProxy(QNetworkProxy::NoProxy);
    // The system picks a free port for holder; because holder keeps it bound, the listener's
    // attempt on that port fails.
    ASSERT_TRUE(holder.bind(QHostAddress::Any, 0));
    listener.SetListenPort(holder.localPort());
    listener.ToggleListener();
    EXPECT_FALSE(listener.IsListening());
    // Setting the port again, even after a failed bind, still leaves one schedule entry.
    EXPECT_EQ(schedule.Entries().size(), 1u);
}

TEST(NodeListenerLifetime, DestroyedListenerLeavesNoTimerEntry)
{
    TasNetworkSettings settings;
    // This node list is built without a name callable.
    TasNodeList nodes(settings);
    TasSchedule schedule([](const QPointer<QObject>&, quint32, int) {});
    {
        TasNodeListener listener(nodes, &schedule);
        listener.SetListenPort(9234);
        EXPECT_EQ(schedule.Entries().size(), 1u);
    }
    // Leaving the block destroys the listener, which must remove its entry from the schedule that
    // outlives it.
    EXPECT_TRUE(schedule.Entries().empty());
}

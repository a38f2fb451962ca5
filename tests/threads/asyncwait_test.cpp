#include "threads/asyncwait.h"

#include "receiver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>

namespace {

// Notes its name after one pass of the event loop, and again after a second
// when asked.
QCoro::Task<> afterPasses(QList<QString>& log, QString name, bool twice)
{
    co_await TasAsync::NextPass();
    log.append(name);
    if (!twice)
        co_return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&log, name] { log.append(QStringLiteral("posted by ") + name); },
        Qt::QueuedConnection);
    co_await TasAsync::NextPass();
    log.append(name + QStringLiteral(" again"));
}

} // namespace

TEST(AsyncWait, WaitsEndInTheOrderTheyBeganAndOneBegunInAPassEndsAfterWhatThatPassPosted)
{
    QList<QString> log;
    QCoro::Task<> a = afterPasses(log, QStringLiteral("a"), true);
    QCoro::Task<> b = afterPasses(log, QStringLiteral("b"), false);
    QCoro::Task<> c = afterPasses(log, QStringLiteral("c"), false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&log] { log.append(QStringLiteral("posted")); }, Qt::QueuedConnection);
    ASSERT_TRUE(processEventsUntil([&] { return log.size() == 6; }));
    // The event loop gets its turn before the waits end (events posted
    // meanwhile first), and between a coroutine's passes: the second wait of
    // a ends after the event a posted before it began.
    EXPECT_EQ(log, (QList<QString>{QStringLiteral("posted"), QStringLiteral("a"), QStringLiteral("b"),
                                   QStringLiteral("c"), QStringLiteral("posted by a"), QStringLiteral("a again")}));
}

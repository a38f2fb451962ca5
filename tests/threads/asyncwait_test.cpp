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
    ASSERT_TRUE(processEventsUntil([&] { return log.size() == 5; }));
    // The event loop gets its turn between a coroutine's passes: the second
    // wait of a ends after the event posted before it began.
    EXPECT_EQ(log, (QList<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("posted"), QStringLiteral("a again")}));
}

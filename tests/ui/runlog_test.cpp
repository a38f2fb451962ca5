/*
 * Tests TasRunLog with a fake clock, a real TasEventQueue over a ten-event pool, and a QObject
 * that counts refresh messages. The fixture drains the queue by hand instead of running a delivery
 * thread. It moves incoming events to pending, runs delivery steps itself, then flushes Qt's
 * posted events to the counter, so refresh counts are exact without an event loop. Recording sinks
 * keep every line and clearing they are told of.
 */
#include "threads/eventqueue.h"
#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"
#include "ui/runlog.h"
#include "ui/runlogsink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Counts RunLogChanged window messages that reach it through Qt's posted-event delivery.
class RefreshCounter final : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (const TasWindowMessageEvent* m = TasWindowMessageEvent::FromEvent(e)) {
            if (m->Message() == PmMessage::RunLogChanged)
                ++refreshes;
            // Every window message is reported as handled, whatever its number; only other events
            // reach QObject::event.
            return true;
        }
        return QObject::event(e);
    }
    int refreshes = 0;
};

class RecordingSink final : public TasRunLogSink {
public:
    void LogLineAdded(const QString& line) override { lines.append(line); }
    void LogCleared() override { ++clears; }
    QStringList lines;
    int clears = 0;
};

class RunLogTest : public ::testing::Test {
protected:
    // The clock lambda reads now on each call, so a test changes the next stamp just by assigning
    // to now.
    RunLogTest()
        : queue(pool)
        , log([this] { return now; })
    {
        log.SetEventQueue(&queue);
        log.SetRefreshTarget(&window);
    }

    // Delivers what the log posted and returns the refreshes seen so far.
    int refreshes()
    {
        // Each round delivers at most one event, and the cap of 100 rounds stops a refused event
        // from looping forever. MoveIncoming runs first in the condition, so PendingCount is asked
        // only when nothing new was moved.
        for (int i = 0; i < 100 && (queue.MoveIncoming() > 0 || queue.PendingCount() > 0); ++i)
            queue.DeliveryStep();
        // The default poster hands messages to Qt's queue, so they reach window only when they are
        // sent here.
        QCoreApplication::sendPostedEvents(&window);
        return window.refreshes;
    }

    QDateTime now { QDate(2024, 3, 5), QTime(7, 8, 9) };
    // pool is declared before queue, so it is built first and destroyed last, as the queue
    // requires of its pool.
    TasEventQueueBuffer pool { 10 };
    TasEventQueue queue;
    RefreshCounter window;
    TasRunLog log;
};

} // namespace

TEST_F(RunLogTest, LinesAreStampedAndKeptNewestLast)
{
    // The stamp is two-digit year, month and day, then the time, then one space and the text:
    // 2024-03-05 07:08:09 gives "24/03/05 07:08:09 ".
    EXPECT_EQ(
        log.AddLogLine(QStringLiteral("Start optimization.")), QStringLiteral("24/03/05 07:08:09 Start optimization."));
    now = QDateTime(QDate(2031, 12, 24), QTime(23, 59, 58));
    // Empty text is still stamped, leaving the trailing space seen in the second line.
    log.AddLogLine(QString());

    EXPECT_EQ(log.LineCount(), 2);
    EXPECT_EQ(log.Line(0), QStringLiteral("24/03/05 07:08:09 Start optimization."));
    EXPECT_EQ(log.Line(1), QStringLiteral("31/12/24 23:59:58 "));
    EXPECT_EQ(log.LastLine(), log.Line(1));
    // Indices past either end give an empty string rather than failing.
    EXPECT_EQ(log.Line(2), QString());
    EXPECT_EQ(log.Line(-1), QString());
}

TEST_F(RunLogTest, EveryChangePostsTheRefreshUnlessTheOwnerIsClosing)
{
    log.AddLogLine(QStringLiteral("a"));
    log.AddLogLine(QStringLiteral("b"));
    EXPECT_EQ(refreshes(), 2);

    log.ClearLog();
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_EQ(refreshes(), 3);

    log.AddLogLine(QStringLiteral("c"));
    // Adding "c" posts the fourth refresh; clearing with true posts none, so the count stays at 4
    // even though the lines are gone.
    log.ClearLog(true);
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_EQ(refreshes(), 4);
}

TEST_F(RunLogTest, WithoutATargetNothingIsPosted)
{
    log.SetRefreshTarget(nullptr);
    log.AddLogLine(QStringLiteral("a"));
    // With no target the incoming list stays empty, but the line is still kept.
    EXPECT_EQ(queue.IncomingCount(), 0);
    EXPECT_EQ(log.LineCount(), 1);
}

TEST_F(RunLogTest, SinksSeeEveryLineAndTheClearing)
{
    RecordingSink status;
    RecordingSink console;
    log.AddSink(&status);
    log.AddSink(&console);
    log.AddSink(&console); // once only
    log.AddLogLine(QStringLiteral("x"));
    // After removal console gets neither "y" nor the clearing, so its clear count stays 0 while
    // status counts 1.
    log.RemoveSink(&console);
    log.AddLogLine(QStringLiteral("y"));
    log.ClearLog();

    EXPECT_EQ(
        status.lines, (QStringList { QStringLiteral("24/03/05 07:08:09 x"), QStringLiteral("24/03/05 07:08:09 y") }));
    EXPECT_EQ(console.lines, QStringList { QStringLiteral("24/03/05 07:08:09 x") });
    EXPECT_EQ(status.clears, 1);
    EXPECT_EQ(console.clears, 0);
}

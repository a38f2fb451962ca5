// The session's closing sequence while a run has steps in flight, over a
// scripted node on a loopback socket.
#include "run/optimizersession.h"
#include "tests/run/scriptednode.h"
#include "tests/run/runfakes.h"
#include "tests/support/await.h"
#include "ui/scriptedmessagedialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QStringList asked(const TasScriptedMessageDialog& dialog)
{
    QStringList texts;
    for (const TasScriptedMessageDialog::Question& question : dialog.Questions())
        texts.append(question.Text);
    return texts;
}

} // namespace

// Closing while a run works suspends it and says "not yet" until the steps
// in flight have ended and the node is released (Settled); closing again
// then saves the project, with the run suspended, without asking about the
// run twice.
TEST(OptimizerSession, ClosingDuringARunWaitsForItToSettleThenSaves)
{
    QTemporaryDir dir;
    ScriptedHost node(ScriptedNode(0, 30), 3);
    TasScriptedMessageDialog dialog;
    dialog.SetFallbackAnswer(MessageResult::Yes);
    TasOptimizerSession::Options options;
    options.Arguments = { QStringLiteral("paramora"), QStringLiteral("-DL"), dir.path() };
    options.BaseDirectory = dir.path();
    options.Format = TasValueFormat(QLocale::c());
    options.LocalComputerName = [] { return QStringLiteral("PC1"); };
    TasOptimizerSession session(options, dialog);
    session.Network().SetTcpPort(node.port());
    const QString project = dir.filePath(QStringLiteral("P.opj"));
    ASSERT_TRUE(session.OpenProject(project));
    TOptimizationSetupObject setup;
    setup.Chart = QStringLiteral("Chart");
    setup.System = QStringLiteral("[1] Sys");
    setup.SyncChart = false;
    setup.SyncIndicator = false;
    setup.UpdateChart = false;
    setup.AddItem(ParameterRule("0", 1, 20));
    setup.AddItem(ParameterRule("1", 10, 19));
    session.SetSetupSource([setup] { return setup; });

    TasRunController& run = session.Run();
    pmtest::Await(run.Start());
    ASSERT_TRUE(run.IsRunning()) << session.Log().Lines().join(QLatin1Char('\n')).toStdString();
    dialog.Reset(); // the start asked to erase a fresh project's empty results
    dialog.SetFallbackAnswer(MessageResult::Yes);
    QElapsedTimer clock;
    clock.start();
    while (session.Project().Generator().IterationCount < 3 && clock.elapsed() < 10000) {
        run.OnRunTick();
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    run.OnRunTick();
    ASSERT_TRUE(run.HasStepsInFlight());

    int settled = 0;
    QObject::connect(&run, &TasRunController::Settled, [&settled] { ++settled; });
    EXPECT_FALSE(session.Close());
    EXPECT_TRUE(run.IsSuspended());
    EXPECT_TRUE(run.HasStepsInFlight());
    EXPECT_EQ(asked(dialog), QStringList { QStringLiteral("Optimization in progress. Continue?") });
    EXPECT_TRUE(session.Log().LastLine().endsWith(
        QStringLiteral("Optimization aborted by user request while processing Exit command")));

    QEventLoop settling;
    QObject::connect(&run, &TasRunController::Settled, &settling, &QEventLoop::quit);
    QTimer::singleShot(10000, &settling, &QEventLoop::quit);
    settling.exec();
    EXPECT_EQ(settled, 1);
    EXPECT_FALSE(run.HasStepsInFlight());

    EXPECT_TRUE(session.Close());
    EXPECT_EQ(asked(dialog),
        (QStringList {
            QStringLiteral("Optimization in progress. Continue?"), QStringLiteral("Save current project?") }));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Optimizing=1"));
    EXPECT_TRUE(text.contains("Suspended=1"));
}

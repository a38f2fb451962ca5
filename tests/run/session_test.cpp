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
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// NETWORK.INI is written at the window's end (Close), and otherwise only
// when the ports were changed: a command that only reads leaves the data
// directory without a configuration it did not have.
TEST(OptimizerSession, NetworkSettingsAreWrittenAtCloseOrWhenChanged)
{
    const struct {
        const char* name;
        bool changePort;
        bool close;
        bool readOnlyFile;
        QByteArray expected; // empty: no file
    } rows[] = {
        {"read and left", false, false, false, {}},
        {"port changed", true, false, false, "UDP_PORT=9234\r\nTCP_PORT=9555\r\n"},
        {"closed", false, true, false, "UDP_PORT=9234\r\nTCP_PORT=9123\r\n"},
        {"closed, file read-only", true, true, true, "UDP_PORT=9234\r\nTCP_PORT=9123\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config/NETWORK.INI"));
        if (row.readOnlyFile) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("config")));
            QFile ini(file);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(row.expected);
            ini.close();
            ASSERT_TRUE(ini.setPermissions(QFileDevice::ReadOwner));
        }
        TasScriptedMessageDialog dialog;
        dialog.SetFallbackAnswer(MessageResult::OK);
        {
            TasOptimizerSession::Options options;
            options.Arguments = {QStringLiteral("paramora"), QStringLiteral("-DL"), dir.path()};
            options.BaseDirectory = dir.path();
            options.Format = TasValueFormat(QLocale::c());
            TasOptimizerSession session(options, dialog);
            if (row.changePort)
                session.Network().SetTcpPort(9555);
            if (row.close) {
                EXPECT_TRUE(session.Close());
            }
        }
        QFile ini(file);
        if (row.expected.isEmpty()) {
            EXPECT_FALSE(ini.exists());
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("config"))));
        } else {
            ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
            EXPECT_EQ(ini.readAll(), row.expected);
        }
        // A failure is told once, through the session's dialog.
        const QStringList told = asked(dialog);
        EXPECT_EQ(told.size(), row.readOnlyFile ? 1 : 0) << told.join(QLatin1Char('\n')).toStdString();
        if (row.readOnlyFile && !told.isEmpty()) {
            EXPECT_TRUE(told.first().contains(file)) << told.first().toStdString();
        }
    }
}

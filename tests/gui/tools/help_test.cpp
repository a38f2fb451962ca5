/*
 * Tests of the help tool: which topics a widget offers, the chooser shown when there are several,
 * the viewer and the page it opens, the message for a missing help folder, and where the default
 * folder is looked for. The fixture builds the tool over the source tree's help folder with a main
 * widget named "OptimizerForm". The current tab comes from the fixture's tab field, and the
 * chooser is answered from a timer.
 */
#include "tests/support/screenshots.h"
#include "tests/support/testsupport.h"

#include "gui/tools/helptool.h"
#include "ui/scriptedmessagedialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Help : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The topics offered depend on this object name together with the current tab.
        main.setObjectName(QStringLiteral("OptimizerForm"));
        main.resize(600, 400);
        // The lambda reads tab on each call, so a test can change the tab after the tool is built.
        tool = std::make_unique<TasHelpTool>(&main, QDir(pmtest::sourceDir()).filePath(QStringLiteral("help")), dialog,
                                             [this] { return tab; });
    }

    // Answers the chooser once it shows: picks row (or cancels with -1).
    void WhenChooserShows(int row)
    {
        // Queued before ShowHelpFor, so it fires while the chooser is open; the titles are read
        // before the choice is made.
        QTimer::singleShot(50, [this, row] {
            QDialog& chooser = tool->Chooser();
            for (int i = 0; i < tool->ChooserList().count(); ++i)
                titles << tool->ChooserList().item(i)->text();
            pmtest::saveScreenshot(&chooser, QStringLiteral("help-chooser"));
            if (row < 0) {
                // Row -1 cancels, and no row is selected.
                chooser.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
                return;
            }
            tool->ChooserList().setCurrentRow(row);
            chooser.findChild<QPushButton*>(QStringLiteral("Button_Go"))->click();
        });
    }

    QWidget main;
    QString tab = QStringLiteral("TabSheet_AdvanceQuery");
    TasScriptedMessageDialog dialog;
    std::unique_ptr<TasHelpTool> tool;
    QStringList titles;
};

TEST_F(Help, F1OnAdvanceQueryOffersItsFourTopicsAndOpensTheChosen)
{
    // Four topics, so the chooser shows; row 3 picks the last one.
    EXPECT_EQ(tool->TopicsFor(&main), QVector<int>({70000, 70001, 70003, 71010}));
    WhenChooserShows(3);
    tool->ShowHelpFor(&main);
    // The titles appear in the same order as the topics.
    EXPECT_EQ(titles, QStringList({"Paramora Help", "The main window", "Writing SQL queries", "Advance Query"}));
    ASSERT_TRUE(tool->Viewer().isVisible());
    EXPECT_TRUE(tool->Browser().source().toString().endsWith(QStringLiteral("advance-query.html")));
    EXPECT_TRUE(tool->Browser().toPlainText().contains(QStringLiteral("SQL")));
    tool->Viewer().resize(760, 560);
    pmtest::saveScreenshot(&tool->Viewer(), QStringLiteral("help-viewer"));
    tool->Viewer().hide();
}

TEST_F(Help, CancellingTheChooserOpensNothingAndOneTopicNeedsNoChooser)
{
    WhenChooserShows(-1);
    tool->ShowHelpFor(&main);
    EXPECT_FALSE(tool->Viewer().isVisible());

    // This widget has a single topic, so the viewer opens without a chooser and no timer is
    // queued.
    QWidget pageSetup;
    pageSetup.setObjectName(QStringLiteral("PageSetupForm"));
    tool->ShowHelpFor(&pageSetup);
    ASSERT_TRUE(tool->Viewer().isVisible());
    EXPECT_TRUE(tool->Browser().source().toString().endsWith(QStringLiteral("printing.html")));
    tab = QStringLiteral("TabSheet_ResultDistribution");
    // Opens a topic by number, with no chooser, after the tab has been changed.
    tool->ShowTopic(71007);
    pmtest::saveScreenshot(&tool->Viewer(), QStringLiteral("help-viewer-stats"));
    tool->Viewer().hide();
}

TEST_F(Help, AMissingHelpFolderIsSaid)
{
    // A folder that does not exist: asking for help gives exactly one message and no viewer.
    TasHelpTool missing(&main, QStringLiteral("/nowhere/Help"), dialog, [] { return QString(); });
    QWidget other;
    missing.ShowHelpFor(&other);
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, QStringLiteral("Help file is missing."));
}

// A build tree keeps the help beside the program; the package puts it in
// /usr/share/paramora/help for the program in /usr/bin.
TEST(HelpFolder, BesideTheProgramElseWhereThePackageInstallsIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/bin")));
    const QString bin = dir.filePath(QStringLiteral("usr/bin"));
    const QString beside = dir.filePath(QStringLiteral("usr/bin/Help/Paramora"));
    const QString installed = dir.filePath(QStringLiteral("usr/share/paramora/help"));
    // Example: with neither folder present, the folder beside the program is returned, so the
    // missing-folder message names it.
    EXPECT_EQ(TasHelpTool::DefaultFolder(bin), beside) << "none there: the missing folder is said as before";
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/share/paramora/help")));
    // Only the installed folder exists, so it is chosen.
    EXPECT_EQ(TasHelpTool::DefaultFolder(bin), installed);
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/bin/Help/Paramora")));
    // Once both exist, the folder beside the program wins.
    EXPECT_EQ(TasHelpTool::DefaultFolder(bin), beside);
}

} // namespace

// The main window's checks as a user meets them: values refused where they
// are typed, a refused open that keeps the project, and a suspended run's
// figures on show.
#include "tests/gui/main/formfixture.h"
#include "tests/support/rules.h"
#include "tests/support/screenshots.h"

#include "gui/main/progressgridmodel.h"
#include "gui/main/rulesgridmodel.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using M = TasRulesGridModel;

// Fixture for checks on the main window. OpenWithRule leaves a project with a rule in row 0 for
// the edits and checks to act on.
class WindowChecks : public FormFixture {
protected:
    // Opens the named project, sets the chart and system, and adds one Real parameter rule from
    // 0.5 to 2.5 by 0.5 to the setup the project already has.
    void OpenWithRule(const char* name = "Alpha.opj")
    {
        OpenProject(name);
        TOptimizationSetupObject setup = form->CaptureSetup();
        setup.Chart = QStringLiteral("SPX MA Cross");
        setup.System = QStringLiteral("[1] MA Cross");
        setup.AddItem(pmtest::ParameterRange(otReal, "@0.5", "@2.5", "@0.5"));
        form->ApplySetup(setup);
    }

    // Types text into a cell of the rules grid as a user does: F2, the
    // text, Return.
    void TypeIntoCell(int row, int column, const QString& text)
    {
        // Tab index 1 holds the rules grid. It is made current so the grid is visible and takes
        // key clicks.
        auto* tabs = Find<QTabWidget>("PageControl1");
        tabs->setCurrentIndex(1);
        QTableView* grid = Find<QTableView>("Grid_OptimizationParameters");
        grid->setCurrentIndex(grid->model()->index(row, column));
        // The editor of the last edit goes once events are processed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::keyClick(grid, Qt::Key_F2);
        // The visible line edit in the viewport is taken as the cell's editor, which skips hidden
        // editors left behind. If several are visible, the last one found wins.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        // An ASSERT inside a void helper only returns from the helper, so the calling test carries
        // on after it.
        ASSERT_NE(editor, nullptr) << "F2 opens an editor on the cell";
        // Selecting all first makes the typed text replace the cell's value instead of adding to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the edit from the event loop.
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(WindowChecks, AValueTypedIntoTheRulesGridIsRefusedUnlessItReadsInTheRulesKind)
{
    OpenWithRule();
    auto* model = qobject_cast<M*>(Find<QTableView>("Grid_OptimizationParameters")->model());
    ASSERT_NE(model, nullptr);
    struct Case {
        const char* name;
        int column;
        const char* typed;
        const char* kept; // empty: the typed text is taken
    };
    // Cases run in order on the same row, which starts as 0.5, 2.5 and 0.5, so each kept value is
    // that starting value. Only the last case changes the row, setting Last to 4.5.
    const Case cases[] = {
        {"text as the first value of a Real rule", M::ColFirst, "xyz", "0.5"},
        {"two numbers in one cell", M::ColLast, "2.5 3", "2.5"},
        {"a step that is a word", M::ColInc, "half", "0.5"},
        {"a list line that is no number", M::ColList, "1\nabc", ""},
        {"a number is taken", M::ColLast, "4.5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = model->Cell(0, c.column);
        // The list cell is driven through the model directly, not through TypeIntoCell.
        if (c.column == M::ColList) {
            // The list cell is edited through its own editor: its text
            // arrives as one edit.
            EXPECT_FALSE(model->setData(model->index(0, c.column), QString::fromUtf8(c.typed)));
            EXPECT_EQ(model->Cell(0, c.column), before);
            EXPECT_TRUE(Find<QLabel>("Label_RuleProblem")->text().contains("\"abc\" is not a number"));
            continue;
        }
        TypeIntoCell(0, c.column, QString::fromUtf8(c.typed));
        auto* problem = Find<QLabel>("Label_RuleProblem");
        // An empty kept string marks a case whose typed text should be accepted.
        if (*c.kept) {
            EXPECT_EQ(model->Cell(0, c.column), QString::fromUtf8(c.kept)) << "the cell keeps its old value";
            EXPECT_TRUE(problem->isVisible());
            // The problem line begins with the rule's number counted from 1 and its ID in
            // parentheses, then quotes the refused text.
            EXPECT_TRUE(problem->text().startsWith("Rule 1 (I1_P0_): ")) << problem->text().toStdString();
            EXPECT_TRUE(problem->text().contains(QString::fromUtf8(c.typed))) << problem->text().toStdString();
            if (c.column == M::ColFirst)
                Screenshot("rules_refused_inline_value");
        } else {
            EXPECT_EQ(model->Cell(0, c.column), QString::fromUtf8(c.typed));
            EXPECT_FALSE(problem->isVisible()) << "an accepted edit clears the line";
        }
    }
}

TEST_F(WindowChecks, StartRefusesValuesThatShapeNoSoundRunBeforeAnyQuestion)
{
    // Each case picks a strategy, puts a bad value into one of its fields, and gives the exact
    // message Start should show.
    struct Case {
        const char* name;
        const char* strategy;
        const char* field;
        const char* typed;
        const char* told;
    };
    const Case cases[] = {
        {"Monte Carlo samples 0", "RB_OpStrategy_MonteCarlo", "Edit_MonteCarlo_Trials", "0",
         "Monte Carlo \"Samples\" must be at least 1 (it is 0)"},
        {"Smart Search depth 0", "RB_OpStrategy_SmartSearch", "Edit_SmartSearch_Depth", "0",
         "Smart Search \"Depth\" must be at least 1 (it is 0)"},
        {"Smart Search coverage of no number", "RB_OpStrategy_SmartSearch", "Edit_SmartSearch_Coverage", "lots",
         "Smart Search \"Coverage\" must be a number (it is \"lots\")"},
        {"Smart Search picks 0", "RB_OpStrategy_SmartSearch", "Edit_SmartSearch_Picks", "0",
         "Smart Search \"Picks\" must be at least 1 (it is 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh form and project, so every refusal starts from the same state.
        CreateForm();
        OpenWithRule();
        // Results recorded before: a sound start would ask to erase them.
        Find<QRadioButton>(c.strategy)->click();
        auto* field = Find<QLineEdit>(c.field);
        field->setText(QString::fromUtf8(c.typed));
        // Counting before the click means only the messages raised by this Start are considered.
        const qsizetype before = dialog.Questions().size();
        Find<QPushButton>("Button_Start")->click();
        // Exactly one new message, with only an OK button, shows the refusal comes before any
        // question about erasing earlier results.
        ASSERT_EQ(dialog.Questions().size(), before + 1) << "one message, no question";
        EXPECT_EQ(dialog.Questions().last().Text.toStdString(), c.told);
        EXPECT_EQ(dialog.Questions().last().Buttons, MessageButton::OK);
        EXPECT_FALSE(form->Session().Run().IsRunning());
        // The refusal switches to the Setup tab (index 0), where the bad field is.
        EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 0) << "the Setup tab shows the field";
    }

    // A rule whose value does not read is named the same way, on its tab.
    CreateForm();
    OpenWithRule();
    TOptimizationSetupObject setup = form->CaptureSetup();
    // A second rule whose Last does not read as a number. It is reported as Rule 2, and the rules
    // tab (index 1) becomes current.
    setup.AddItem(pmtest::ParameterRange(otReal, "@1", "xyz", "@1"));
    form->ApplySetup(setup);
    const qsizetype before = dialog.Questions().size();
    Find<QPushButton>("Button_Start")->click();
    ASSERT_EQ(dialog.Questions().size(), before + 1);
    EXPECT_EQ(dialog.Questions().last().Text, "Rule 2 (I1_P0_): Last \"xyz\" is not a number");
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 1);
    EXPECT_FALSE(form->Session().Run().IsRunning());
}

TEST_F(WindowChecks, ARefusedOpenLeavesTheOpenProjectAsItWas)
{
    OpenWithRule();
    // The damaged file is written under a new name next to the project, for the Open action to be
    // pointed at.
    const QString garbage = DataPath("Damaged.opj");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content stops in the middle of an item key, so it cannot be read as a complete
        // project.
        file.write("VERSION=2\r\nChart=SPX\r\nItemCount=3\r\nItem_0_Enab"); // cut short
    }
    // Replacing the file chooser makes Open pick the damaged file with no real file dialog.
    form->SetFileChooser([&](TOptimizerForm::FileDialog, const QString&, const QString&, const QString&) {
        return garbage;
    });
    Action("Open1")->trigger();
    ASSERT_EQ(dialog.Questions().size(), 1) << "no question about saving the open project first";
    EXPECT_TRUE(dialog.Questions().last().Text.contains("Damaged.opj")) << dialog.Questions().last().Text.toStdString();
    EXPECT_EQ(dialog.Questions().last().Type, MessageType::Error);
    // The title still naming Alpha.opj and the single rule still on the tab show that the previous
    // project stayed loaded.
    EXPECT_EQ(form->windowTitle(), "Paramora [Alpha.opj]");
    ASSERT_TRUE(form->Session().Project().IsOpen());
    EXPECT_EQ(form->CaptureSetup().ItemCount(), 1) << "the rules on the tab stay";
    EXPECT_TRUE(Find<QTabWidget>("PageControl1")->isVisible());
}

TEST_F(WindowChecks, AReopenedSuspendedRunShowsItsCountsAndNodesAtOnce)
{
    OpenWithRule();
    TasOptimizerProject& project = form->Session().Project();
    // The run has 192 cases, of which the generator has done 14. Two nodes are added below: the
    // local one with 9 iterations, and a remote one on port 9124 with 5.
    project.Global().TotalCases = 192;
    project.Generator().IterationCount = 14;
    TOptimizationStateObject& local = project.Global().AddNode(QStringLiteral("PC1"), QStringLiteral("127.0.0.1"),
                                                               QStringLiteral("PC1"), true, 0);
    local.IterationCount = 9;
    // TimeConsumed is a fraction of a day: 3.0 / 1440 is three minutes, so 9 iterations show as
    // 3.0 cases per minute in the Speed column.
    local.TimeConsumed = 3.0 / 1440;
    TOptimizationStateObject& remote = project.Global().AddNode(QStringLiteral("NODE2_9124"), QStringLiteral("127.0.0.1"),
                                                                QStringLiteral("PC1"), false, 9124);
    remote.IterationCount = 5;
    remote.TimeConsumed = 5.0 / 1440;
    form->SaveProject();
    EXPECT_TRUE(form->statusBar()->findChild<QLabel*>("StatusBar_Main_Panel")->text().startsWith("Saved "));
    // Editing the saved file makes the reopened project read as a run that was optimizing and is
    // suspended.
    ASSERT_TRUE(ReplaceInFile(DataPath("Alpha.opj"), "Optimizing=0", "Optimizing=1"));
    ASSERT_TRUE(ReplaceInFile(DataPath("Alpha.opj"), "Suspended=0", "Suspended=1"));
    const QByteArray saved = ReadFileBytes(DataPath("Alpha.opj"));
    EXPECT_TRUE(saved.contains("ProgressGrid_RowCount=")) << "the Progress tab's grid is kept with the project";

    CreateForm();
    OpenProject("Alpha.opj");
    ASSERT_TRUE(form->Session().Run().IsSuspended());
    EXPECT_EQ(Find<QLabel>("ST_Progress")->text(), "14 / 192");
    // 14 / 192 * 100 is about 7.29, written with two decimals in the current locale.
    EXPECT_EQ(Find<QLabel>("ST_PctCompletion")->text(), QLocale().toString(14.0 / 192 * 100, 'f', 2) + "%");
    EXPECT_TRUE(Find<QLabel>("ST_SpeedValue")->text().isEmpty()) << "a run that is not running has no speed";
    EXPECT_TRUE(Find<QLabel>("ST_completion_time")->text().isEmpty()) << "nor an estimate";
    QTableView* grid = Find<QTableView>("Grid_Progress");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // The local node is listed as LOCAL, not under the name given to AddNode.
    EXPECT_EQ(grid->model()->index(0, TasProgressGridModel::ColNode).data().toString(), "LOCAL");
    EXPECT_EQ(grid->model()->index(0, TasProgressGridModel::ColTotalCases).data().toString(), "9");
    EXPECT_EQ(grid->model()->index(0, TasProgressGridModel::ColSpeed).data().toString(),
              QLocale().toString(3.0, 'f', 1) + " cpm");
    EXPECT_EQ(grid->model()->index(1, TasProgressGridModel::ColTotalCases).data().toString(), "5");
    Screenshot("reopened_suspended_run");
    Find<QTabWidget>("PageControl1")->setCurrentWidget(Find<QWidget>("TabSheet_DistributedProgress"));
    Screenshot("reopened_suspended_run_progress_tab");
}

TEST_F(WindowChecks, KeysOfFeaturesToComeSayItInTheStatusBar)
{
    OpenProject("Alpha.opj");
    auto* status = form->statusBar()->findChild<QLabel*>("StatusBar_Main_Panel");
    // The window is activated so the key clicks reach its shortcuts.
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_F1);
    // Each key puts its own "not available" text on the status bar's main panel, replacing the
    // previous one.
    EXPECT_EQ(status->text(), "Help (F1) is not available in this version yet.");
    QTest::keyClick(form.get(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(status->text(), "The screenshot (Ctrl+J) is not available in this version yet.");
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(status->text(), "Printing (Ctrl+P) is not available in this version yet.");
}

/*
 * GUI tests that drive the main window through FormFixture. They open projects in the temporary
 * directory, click controls and trigger actions, queue answers to the scripted message dialog, and
 * then check control states, titles, saved project files and settings. A suspended run is made by
 * saving a project and editing its Optimizing and Suspended flags before reopening it. A replaced
 * file chooser and TasMainWindowHooks stand in for user choices and for features the tests do not
 * build.
 */
#include "tests/gui/main/formfixture.h"
#include "tests/support/screenshots.h"

#include "app/cpulevel.h"
#include "gui/main/rulesgridmodel.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using M = TasRulesGridModel;

// Strips the '&' mnemonic markers, so "&Start" compares equal to the button caption "Start".
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Builds an enabled integer range rule on parameter 0 of an indicator. The start, last and
// increment values stay as text, just as the setup object stores them.
TOptimizationSetupItem indicatorRange(const QString& id, const QString& first, const QString& last, const QString& inc,
                                      const QString& alias = {})
{
    TOptimizationSetupItem r;
    r.Enable = true;
    r.ItemType = itIndicator;
    r.ItemId = id;
    r.Property = "Parameter";
    r.PropertyId = "0";
    r.OpType = otInteger;
    r.OpBy = obRange;
    r.OpStart = first;
    r.OpLast = last;
    r.OpInc = inc;
    r.Alias = alias;
    return r;
}

class Form : public FormFixture {
protected:
    struct Expected {
        bool pages, start;
        QString startCaption;
        bool resume;
        QString resumeCaption;
        bool cpu, menus;
    };

    // Checks each button together with its menu action, so the two cannot drift apart. The resume
    // caption is compared only while Resume is enabled. File and Help must stay enabled in every
    // state.
    void ExpectState(const Expected& e)
    {
        EXPECT_EQ(Find<QTabWidget>("PageControl1")->isVisible(), e.pages);
        QPushButton* start = Find<QPushButton>("Button_Start");
        QPushButton* resume = Find<QPushButton>("Button_Resume");
        EXPECT_EQ(start->isEnabled(), e.start);
        EXPECT_EQ(start->text(), e.startCaption);
        EXPECT_EQ(Action("MI_Start")->isEnabled(), e.start);
        EXPECT_EQ(plain(Action("MI_Start")->text()), e.startCaption);
        EXPECT_EQ(resume->isEnabled(), e.resume);
        EXPECT_EQ(Action("MI_Resume")->isEnabled(), e.resume);
        if (e.resume) {
            EXPECT_EQ(resume->text(), e.resumeCaption);
            EXPECT_EQ(plain(Action("MI_Resume")->text()), e.resumeCaption);
        }
        EXPECT_EQ(Find<QSlider>("TB_CPU")->isEnabled(), e.cpu);
        for (const char* menu : {"MM_Optimize", "MM_Option", "MM_Tool", "MM_Graph", "MM_Query"})
            EXPECT_EQ(Find<QMenu>(menu)->menuAction()->isEnabled(), e.menus) << menu;
        EXPECT_TRUE(Find<QMenu>("MM_File")->menuAction()->isEnabled());
        EXPECT_TRUE(Find<QMenu>("MM_Help")->menuAction()->isEnabled());
    }
};

TEST_F(Form, ControlsAndCaptionInEachProjectAndRunState)
{
    {
        SCOPED_TRACE("no project");
        EXPECT_EQ(form->windowTitle(), "Paramora [No open project]");
        // The empty resume caption is never compared, because Resume is expected to be disabled
        // here.
        ExpectState({false, false, "Start", false, "", false, false});
        EXPECT_EQ(form->minimumSize(), QSize(730, 578));
        Screenshot("main_no_project");
    }
    OpenProject("Alpha.opj");
    {
        SCOPED_TRACE("project open");
        EXPECT_EQ(form->windowTitle(), "Paramora [Alpha.opj]");
        ExpectState({true, true, "Start", false, "Suspend", true, true});
        EXPECT_EQ(Find<QPushButton>("Button_Resume")->text(), "Suspend");
    }
    // A run suspended when its project was saved comes back suspended.
    form->SaveProject();
    // These replacements assert that the saved project holds "Optimizing=0" and "Suspended=0".
    // Reopening the patched file then loads a suspended run.
    ASSERT_TRUE(ReplaceInFile(DataPath("Alpha.opj"), "Optimizing=0", "Optimizing=1"));
    ASSERT_TRUE(ReplaceInFile(DataPath("Alpha.opj"), "Suspended=0", "Suspended=1"));
    OpenProject("Alpha.opj");
    {
        SCOPED_TRACE("run suspended");
        ExpectState({true, true, "Abort", true, "Resume", true, true});
        Screenshot("main_run_suspended");
    }
    // Resume on a suspended run continues it, and the same button then reads Suspend.
    Find<QPushButton>("Button_Resume")->click();
    {
        SCOPED_TRACE("run in progress");
        ExpectState({true, true, "Abort", true, "Suspend", true, true});
    }
    // Closing during the run asks first; No keeps everything running.
    dialog.Answer(MessageResult::No);
    // close() returns false when the question is declined, and exactly one question is expected.
    EXPECT_FALSE(form->close());
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, "Optimization in progress. Continue?");
    EXPECT_EQ(dialog.Questions()[0].Buttons, MessageButton::YesNo);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Session().Run().IsRunning());
    EXPECT_FALSE(form->Session().Run().IsSuspended());

    // While a run is going, Start reads Abort. Clicking it ends the run and restores the caption
    // and state of a project without a run.
    Find<QPushButton>("Button_Start")->click();
    {
        SCOPED_TRACE("run aborted");
        ExpectState({true, true, "Start", false, "Suspend", true, true});
    }
    EXPECT_EQ(form->windowTitle(), "Paramora [Alpha.opj]");
}

TEST_F(Form, OpeningAnotherProjectDuringARunSuspendsItFirst)
{
    OpenProject("Alpha.opj");
    form->SaveProject();
    ASSERT_TRUE(ReplaceInFile(DataPath("Alpha.opj"), "Optimizing=0", "Optimizing=1"));
    ASSERT_TRUE(ReplaceInFile(DataPath("Alpha.opj"), "Suspended=0", "Suspended=1"));
    OpenProject("Alpha.opj");
    Find<QPushButton>("Button_Resume")->click();
    ASSERT_TRUE(form->Session().Run().IsRunning());

    // The chooser returns "Beta" with no extension, and the title check below expects .opj to be
    // added.
    form->SetFileChooser([this](TOptimizerForm::FileDialog, const QString&, const QString&, const QString&) {
        return DataPath("Beta");
    });
    // Queued answers are used in the order the questions come: first the question about the
    // running run, then the save of Alpha.
    dialog.Answer(MessageResult::Yes); // suspend the run
    dialog.Answer(MessageResult::Yes); // save Alpha
    Action("New1")->trigger();
    ASSERT_EQ(dialog.Questions().size(), 2);
    EXPECT_EQ(dialog.Questions()[0].Text, "Optimization in progress. Continue?");
    EXPECT_EQ(dialog.Questions()[1].Text, "Save current project?");
    EXPECT_EQ(form->windowTitle(), "Paramora [Beta.opj]");
    EXPECT_TRUE(form->Session().Log().Lines().join('\n').contains(
        "Optimization aborted by user request while processing New Project command"));
    // The suspended run was saved with Alpha, so that it resumes there.
    const QByteArray saved = ReadFileBytes(DataPath("Alpha.opj"));
    // Alpha was saved while its run was suspended, so both flags are written as 1 and the run can
    // resume when Alpha is reopened.
    EXPECT_TRUE(saved.contains("Optimizing=1"));
    EXPECT_TRUE(saved.contains("Suspended=1"));
}

TEST_F(Form, EveryMenuAndItemHasAMnemonicAndAltOOpensOptimize)
{
    OpenProject("Alpha.opj");
    // Within one menu every item needs a mnemonic, and no letter may repeat regardless of case.
    // Separators are skipped, and each submenu is checked with its own set of letters.
    std::function<void(QMenu*)> check = [&](QMenu* menu) {
        QSet<QChar> keys;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString text = action->text();
            const qsizetype at = text.indexOf('&');
            ASSERT_TRUE(at >= 0 && at + 1 < text.size()) << "no mnemonic: " << text.toStdString();
            const QChar key = text[at + 1].toLower();
            EXPECT_FALSE(keys.contains(key)) << "mnemonic used twice in " << plain(menu->title()).toStdString();
            keys.insert(key);
            if (action->menu())
                check(action->menu());
        }
    };
    QSet<QChar> bar;
    // Letters on the menu bar must also be unique among themselves. Each top menu is then checked
    // on its own.
    for (QAction* top : form->menuBar()->actions()) {
        const qsizetype at = top->text().indexOf('&');
        ASSERT_GE(at, 0) << top->text().toStdString();
        const QChar key = top->text()[at + 1].toLower();
        EXPECT_FALSE(bar.contains(key)) << top->text().toStdString();
        bar.insert(key);
        check(top->menu());
    }

    QSignalSpy started(Action("MI_Start"), &QAction::triggered);
    // Alt+O opens the Optimize menu. The popup appears through the event loop, so the test waits
    // for it to become visible.
    QTest::keyClick(form.get(), Qt::Key_O, Qt::AltModifier);
    QMenu* optimize = Find<QMenu>("MM_Optimize");
    ASSERT_TRUE(WaitFor([&] { return optimize->isVisible(); }, 2000));
    Screenshot("main_menu_optimize");
    // Start asks for a chart name first.
    dialog.Answer(MessageResult::OK);
    QTest::keyClick(optimize, Qt::Key_S);
    EXPECT_EQ(started.count(), 1);
    ASSERT_FALSE(dialog.Questions().isEmpty());
    EXPECT_EQ(dialog.Questions().last().Text, "Chart name is blank");
}

TEST_F(Form, SetupAppliedIsCapturedBackForEveryStrategyAndOption)
{
    OpenProject("Alpha.opj");
    // Two distinct dates, so that a field restored from the wrong source would show.
    // TickPreciseFromDate takes only the whole-day part of day2.
    const TDateTime day1 = DateTime::FromDate(QDate(2021, 2, 3));
    const TDateTime day2 = DateTime::FromDate(QDate(2022, 11, 30));
    // A setup with values other than the defaults, so that a field the round trip loses shows up
    // in the comparison.
    auto base = [&] {
        TOptimizationSetupObject s;
        s.Chart = "SPX MA Cross";
        s.System = "[1] MA Cross";
        s.WFWFStart = day1;
        s.TimeRangeFrom = day1;
        s.TimeRangeTo = day2;
        s.TickPreciseFromDate = int(day2);
        s.SmartStrategy = "best.sql";
        s.AddItem(indicatorRange("1", "5", "60", "5", "Fast"));
        s.AddItem(indicatorRange("1", "50", "200", "15"));
        return s;
    };
    struct Case {
        const char* name;
        std::function<void(TOptimizationSetupObject&)> change;
    };
    // Each case changes one strategy or one radio group from the base. The Monte Carlo size of
    // 5,000,000,000 checks that counts above 32 bits survive the fields.
    const Case cases[] = {
        {"brute force, defaults", [](TOptimizationSetupObject&) {}},
        {"monte carlo", [](TOptimizationSetupObject& s) { s.Strategy = stMonteCarlo; s.MCSize = 5000000000LL; }},
        {"hybrid", [](TOptimizationSetupObject& s) { s.Strategy = stHybrid; s.HybridSize = 77; }},
        {"smart search",
         [](TOptimizationSetupObject& s) {
             s.Strategy = stSmartSearch;
             s.SmartCoverage = 12.5;
             s.SmartDepth = 9;
             s.SmartNeighbour = 4;
             s.SmartPicks = 3;
             // Checks that an empty strategy file name round-trips as empty.
             s.SmartStrategy = "";
         }},
        {"walk-forward last days", [](TOptimizationSetupObject& s) { s.WalkForward = 1; s.WFWFLastN = 250; }},
        {"walk-forward from a date", [](TOptimizationSetupObject& s) { s.WalkForward = 2; }},
        {"time range", [](TOptimizationSetupObject& s) { s.TimeRangeMode = 1; s.TimeRangeLead = 12; }},
        {"tick precise all data", [](TOptimizationSetupObject& s) { s.TickPreciseStyle = 1; }},
        {"tick precise last days", [](TOptimizationSetupObject& s) { s.TickPreciseStyle = 2; s.TickPreciseLastNDays = 9; }},
        {"tick precise from a date", [](TOptimizationSetupObject& s) { s.TickPreciseStyle = 3; }},
        {"every option off",
         [](TOptimizationSetupObject& s) {
             s.ClearToStart = false;
             s.KeepDef = false;
             s.SyncChart = false;
             s.UpdateChart = false;
             s.SyncIndicator = false;
         }},
        {"no rules", [](TOptimizationSetupObject& s) { s.ClearItems(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOptimizationSetupObject setup = base();
        c.change(setup);
        form->ApplySetup(setup);
        const TOptimizationSetupObject captured = form->CaptureSetup();
        // The items are compared again on their own, so a difference in the rules is reported
        // separately.
        EXPECT_EQ(captured, setup);
        EXPECT_EQ(captured.Items(), setup.Items());
    }
    TOptimizationSetupObject withDates = base();
    // A zero date is applied to check the today fallback seen in SetupFields::PickerDate.
    withDates.TimeRangeFrom = 0;
    form->ApplySetup(withDates);
    EXPECT_EQ(Find<QDateEdit>("DTP_TimeRange_Range_From")->date(), QDate::currentDate()) << "a date of 0 shows today";
    Find<QTabWidget>("PageControl1")->setCurrentIndex(0);
    Screenshot("main_setup_tab");
}

TEST_F(Form, RadioButtonsEnableTheirFields)
{
    OpenProject("Alpha.opj");
    struct Case {
        const char* click;
        QStringList enabled;
        QStringList disabled;
    };
    // Each click lists the fields it must enable and the fields it must disable. Cases run in
    // order, so each one starts from the state the previous click left.
    const Case cases[] = {
        {"RB_OpStrategy_MonteCarlo", {"Edit_MonteCarlo_Trials"},
         {"Edit_Hybrid_Trials", "Edit_SmartSearch_Coverage", "Edit_SmartSearch_Depth"}},
        {"RB_OpStrategy_Hybrid", {"Edit_Hybrid_Trials"}, {"Edit_MonteCarlo_Trials", "Edit_SmartSearch_Picks"}},
        {"RB_OpStrategy_SmartSearch",
         {"Edit_SmartSearch_Coverage", "Edit_SmartSearch_Depth", "Edit_SmartSearch_Neighbour", "Edit_SmartSearch_Picks",
          "BB_SmartSearch_Strategy"},
         {"Edit_MonteCarlo_Trials", "Edit_Hybrid_Trials"}},
        {"RB_OpStrategy_BruteForce", {}, {"Edit_MonteCarlo_Trials", "Edit_Hybrid_Trials", "BB_SmartSearch_Strategy"}},
        {"RB_WalkForward_LastNDays", {"Edit_WalkForward_LastNDays"}, {"DTP_WalkForward_Range_From"}},
        {"RB_WalkForward_Range", {"DTP_WalkForward_Range_From"}, {"Edit_WalkForward_LastNDays"}},
        {"RB_WalkForward_None", {}, {"DTP_WalkForward_Range_From", "Edit_WalkForward_LastNDays"}},
        {"RB_TimeRange_Range", {"DTP_TimeRange_Range_From", "DTP_TimeRange_Range_To", "Edit_TimeRange_Range_Lead"}, {}},
        {"RB_TimeRange_AsIs", {}, {"DTP_TimeRange_Range_From", "DTP_TimeRange_Range_To", "Edit_TimeRange_Range_Lead"}},
        {"RB_TP_LastNDays", {"Edit_TP_LastNDays"}, {"DTP_TP_FromDate"}},
        {"RB_TP_FromDate", {"DTP_TP_FromDate"}, {"Edit_TP_LastNDays"}},
        {"RB_TP_AllData", {}, {"DTP_TP_FromDate", "Edit_TP_LastNDays"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        QRadioButton* radio = Find<QRadioButton>(c.click);
        // On the button's circle: a button wider than its text ignores clicks beside it.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        for (const QString& name : c.enabled)
            EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name.toStdString();
        for (const QString& name : c.disabled)
            EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name.toStdString();
    }
}

// Adding, editing and deleting rules from the Rules tab. A hook stands in for the rule editors,
// and the scripted dialog confirms or refuses the deletions.
TEST_F(Form, RulesAreAddedEditedAndDeletedWithConfirmation)
{
    OpenProject("Alpha.opj");
    auto* tabs = Find<QTabWidget>("PageControl1");
    tabs->setCurrentIndex(1);
    QTableView* grid = Find<QTableView>("Grid_OptimizationParameters");
    auto* model = qobject_cast<M*>(grid->model());
    ASSERT_NE(model, nullptr);

    // "Add" and "Edit ..." open the editor of the rule's class with the
    // row's "Id" and row; a rule the editor delivers goes into the grid.
    struct Opened {
        TasRulesPage::Editor Editor;
        QString ItemId;
        int Row;
    };
    QList<Opened> opened;
    TasMainWindowHooks hooks = form->Hooks();
    // Records every editor request. Only for a new rule (row -1) does it deliver a rule back
    // through PutRule, the way an editor would.
    hooks.RuleEditor = [&](TasRulesPage::Editor editor, const QString& itemId, int row) {
        opened.append({editor, itemId, row});
        // A row of 0 or more is an edit of an existing row, for which the hook adds nothing.
        if (row >= 0)
            return;
        TOptimizationSetupItem rule;
        rule.Enable = true;
        rule.ItemType = itIndicator;
        rule.ItemId = "1";
        rule.Property = "Parameter";
        rule.PropertyId = "0";
        rule.Alias = "Fast";
        rule.OpStart = "1";
        rule.OpLast = "10";
        rule.OpInc = "3";
        form->PutRule(rule);
    };
    form->SetHooks(hooks);
    Action("IndicatorParameters1")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].Editor, TasRulesPage::Editor::IndicatorParameters);
    EXPECT_EQ(opened[0].Row, -1);
    ASSERT_EQ(model->rowCount(), 1);
    // The rule the hook put is expected under the name "I1_P0_" with its alias and last value.
    EXPECT_EQ(model->Cell(0, M::ColName), "I1_P0_");
    EXPECT_EQ(model->Cell(0, M::ColAlias), "Fast");
    EXPECT_EQ(model->Cell(0, M::ColLast), "10");

    Find<QPushButton>("Button_Rules_AddBlank")->click();
    ASSERT_EQ(model->rowCount(), 2);
    // The blank row shows in the grid but is not captured as a rule.
    EXPECT_EQ(form->CaptureSetup().ItemCount(), 1) << "a blank row is no rule";

    // "Edit ..." on a row names its class's editor, its "Id" and the row; a
    // blank row opens nothing.
    grid->setCurrentIndex(model->index(0, M::ColName));
    Find<QPushButton>("Button_Rules_Edit")->click();
    grid->setCurrentIndex(model->index(1, M::ColName));
    Find<QPushButton>("Button_Rules_Edit")->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].Editor, TasRulesPage::Editor::IndicatorParameters);
    EXPECT_EQ(opened[1].ItemId, "1");
    EXPECT_EQ(opened[1].Row, 0);
    tabs->setCurrentIndex(1);
    Screenshot("main_rules_tab");

    // "Delete": No keeps the row, Yes removes it.
    dialog.Reset();
    grid->setCurrentIndex(model->index(1, M::ColName));
    dialog.Answer(MessageResult::No);
    Find<QPushButton>("Button_Rules_Delete")->click();
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, "Delete rule permanently?");
    EXPECT_EQ(dialog.Questions()[0].Type, MessageType::Confirmation);
    EXPECT_EQ(dialog.Questions()[0].Buttons, MessageButton::YesNo);
    EXPECT_EQ(dialog.Questions()[0].DefaultButton, MessageButton::No);
    EXPECT_EQ(model->rowCount(), 2);
    dialog.Answer(MessageResult::Yes);
    Find<QPushButton>("Button_Rules_Delete")->click();
    EXPECT_EQ(model->rowCount(), 1);

    // Escape counts as declining, so the remaining row stays.
    dialog.Answer(MessageResult::Escape);
    Find<QPushButton>("Button_Rules_DeleteAll")->click();
    EXPECT_EQ(dialog.Questions().last().Text, "Delete all rules permanently?");
    EXPECT_EQ(dialog.Questions().last().DefaultButton, MessageButton::No);
    EXPECT_EQ(model->rowCount(), 1);
    dialog.Answer(MessageResult::Yes);
    Find<QPushButton>("Button_Rules_DeleteAll")->click();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(Form, AliasEditReachesTheRunningSetupAndRenewsHeadingsOnce)
{
    OpenProject("Alpha.opj");
    TOptimizationSetupObject setup = form->CaptureSetup();
    // Two rules and a save, so that the session's project holds both rules before the alias is
    // edited in the grid.
    setup.AddItem(indicatorRange("1", "5", "60", "5"));
    setup.AddItem(indicatorRange("2", "1", "9", "1"));
    form->ApplySetup(setup);
    form->SaveProject();
    ASSERT_EQ(form->Session().Project().Setup().ItemCount(), 2);

    int renewals = 0;
    TasMainWindowHooks hooks;
    hooks.RenewRuleHeadings = [&] { ++renewals; };
    form->SetHooks(hooks);

    Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QTableView* grid = Find<QTableView>("Grid_OptimizationParameters");
    const QModelIndex alias = grid->model()->index(1, M::ColAlias);
    grid->setCurrentIndex(alias);
    grid->edit(alias);
    // The line editor is looked for three ways: as the cell's index widget, as the focus widget,
    // or as a child of the viewport.
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(alias) ? grid->indexWidget(alias) : QApplication::focusWidget());
    if (!editor)
        editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Slow");
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits an edit after the key has been handled.
    ASSERT_TRUE(WaitFor([&] { return grid->model()->index(1, M::ColAlias).data().toString() == "Slow"; }));
    // The new alias reaches the session's project setup with no save, only the edited row changes,
    // and the headings are renewed exactly once.
    EXPECT_EQ(form->Session().Project().Setup().Item(1)->Alias, "Slow");
    EXPECT_EQ(form->Session().Project().Setup().Item(0)->Alias, "");
    EXPECT_EQ(renewals, 1);
}

TEST_F(Form, CpuSliderShowsItsLevelAndSetsTheTickPeriod)
{
    OpenProject("Alpha.opj");
    QSlider* slider = Find<QSlider>("TB_CPU");
    QLabel* label = Find<QLabel>("Label_CPUUsage");
    EXPECT_EQ(slider->maximum(), 20);
    struct Case {
        int position;
        const char* label;
        int periodMs;
    };
    // Positions 0, 10 and 20 give 0%, 47% and 95%, and 17 gives 80% later on. The periods 1050,
    // 550 and 50 ms fit 1050 − 50 × position.
    const Case cases[] = {{0, "0%", 1050}, {10, "47%", 550}, {20, "95%", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Moves the slider to another value first, so setting c.position always emits a change,
        // even when the slider is already there.
        slider->setValue(c.position == 0 ? 1 : 0);
        slider->setValue(c.position);
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(form->Session().CpuLevel(), c.position);
        EXPECT_EQ(CpuLevel::RunTickPeriodMs(form->Session().CpuLevel()), c.periodMs);
        EXPECT_EQ(form->Session().Settings().CpuLevel(), c.position);
    }
}

TEST_F(Form, LogTabShowsTheNewestLineFirstAndTheStatusBarTheLatest)
{
    OpenProject("Alpha.opj");
    TasRunLog& log = form->Session().Log();
    log.AddLogLine("first line");
    log.AddLogLine("second line");
    QLabel* status = Find<QLabel>("StatusBar_Main_Panel");
    // The status bar shows the newest line at once, while the log grid fills later, which is why
    // the test waits for it.
    EXPECT_TRUE(status->text().endsWith("second line")) << "the status bar follows at once";
    QTableView* grid = Find<QTableView>("Grid_Log");
    ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() == 2; }));
    EXPECT_TRUE(grid->model()->index(0, 0).data().toString().endsWith("second line"));
    EXPECT_TRUE(grid->model()->index(1, 0).data().toString().endsWith("first line"));

    Action("ClearLog1")->trigger();
    ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() == 0; }));
}

TEST_F(Form, FileCommandsNameTheProjectInTheCaption)
{
    QString chosen;
    QList<TOptimizerForm::FileDialog> asked;
    // Save As must start in the project's own folder and the other dialogs in the "Optimizer
    // Project" folder. Every dialog filters on *.opj and has a title.
    form->SetFileChooser([&](TOptimizerForm::FileDialog kind, const QString& title, const QString& directory,
                             const QString& filter) {
        asked.append(kind);
        // Save As starts beside the project; the others in the project folder.
        if (kind == TOptimizerForm::FileDialog::SaveAs)
            EXPECT_EQ(directory, QFileInfo(form->Session().Project().FileName()).absolutePath());
        else
            EXPECT_TRUE(directory.endsWith("Optimizer Project"));
        EXPECT_TRUE(filter.contains("*.opj"));
        EXPECT_FALSE(title.isEmpty());
        return chosen;
    });

    dialog.Answer(MessageResult::OK);
    // A fresh data directory has no previous project, so this only shows an OK message and asks
    // for no file.
    Action("OpenProjectFromPreviousSession1")->trigger();
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, "There is no previously opened project");

    chosen = DataPath("Beta");
    Action("New1")->trigger();
    EXPECT_EQ(form->windowTitle(), "Paramora [Beta.opj]");
    // The File menu is opened before Save1 is checked, so the item is checked with the state it
    // has while the menu shows.
    Find<QMenu>("MM_File")->popup(form->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(Action("Save1")->isEnabled());
    Find<QMenu>("MM_File")->hide();
    Action("Save1")->trigger();
    EXPECT_TRUE(QFile::exists(DataPath("Beta.opj")));

    // The chosen name ends in .txt, but the title and file are expected to end in .opj.
    chosen = DataPath("Gamma.txt");
    Action("SaveAs1")->trigger();
    EXPECT_EQ(form->windowTitle(), "Paramora [Gamma.opj]");
    EXPECT_TRUE(QFile::exists(DataPath("Gamma.opj")));

    chosen.clear(); // a cancelled dialog changes nothing
    Action("Open1")->trigger();
    EXPECT_EQ(form->windowTitle(), "Paramora [Gamma.opj]");
    // Save on a project that already has a name asks for no file, so only New, Save As and Open
    // reach the chooser, in that order.
    EXPECT_EQ(asked, QList<TOptimizerForm::FileDialog>({TOptimizerForm::FileDialog::New,
                                                         TOptimizerForm::FileDialog::SaveAs,
                                                         TOptimizerForm::FileDialog::Open}));
}

TEST_F(Form, ClosingOffersToSaveAndKeepsTheSettings)
{
    OpenProject("Alpha.opj");
    TOptimizationSetupObject setup = form->CaptureSetup();
    setup.Chart = "SPX MA Cross";
    setup.AddItem(indicatorRange("1", "5", "60", "5", "Fast"));
    form->ApplySetup(setup);
    Find<QSlider>("TB_CPU")->setValue(17);

    // Cancel keeps the window open. Alpha was never saved, so no project file may exist yet.
    dialog.Answer(MessageResult::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(dialog.Questions().last().Text, "Save current project?");
    EXPECT_EQ(dialog.Questions().last().Buttons, MessageButton::YesNoCancel);
    EXPECT_EQ(dialog.Questions().last().DefaultButton, MessageButton::Yes);
    EXPECT_FALSE(QFile::exists(DataPath("Alpha.opj")));

    dialog.Answer(MessageResult::Yes);
    EXPECT_TRUE(form->close());
    const QByteArray project = ReadFileBytes(DataPath("Alpha.opj"));
    EXPECT_TRUE(project.contains("Chart=SPX MA Cross"));
    EXPECT_TRUE(project.contains("Item_0_Alias=Fast"));
    const QByteArray settings = ReadFileBytes(DataPath("config/Paramora.ini"));
    EXPECT_TRUE(settings.contains("CPULevel=17"));
    // The settings keep the absolute path of the last project. The width of 900 comes from the
    // resize in CreateForm.
    EXPECT_TRUE(settings.contains(QByteArray(QByteArray("LastProject=") + DataPath("Alpha.opj").toUtf8())));
    EXPECT_TRUE(settings.contains("WindowWidth=900"));

    // The next start restores the level and offers the project again.
    CreateForm();
    EXPECT_EQ(Find<QSlider>("TB_CPU")->value(), 17);
    EXPECT_EQ(Find<QLabel>("Label_CPUUsage")->text(), "80%");
    EXPECT_EQ(form->width(), 900);
    Action("OpenProjectFromPreviousSession1")->trigger();
    EXPECT_EQ(form->windowTitle(), "Paramora [Alpha.opj]");
    EXPECT_EQ(form->CaptureSetup().Item(0)->Alias, "Fast");
}

TEST_F(Form, AnUnreadableProjectIsReportedAndLeftAsItWas)
{
    const QString path = DataPath("Broken.opj");
    // A directory at the project path makes the read fail, and it also cannot be overwritten by a
    // save.
    QDir().mkpath(path); // a directory where the file should be cannot be read
    EXPECT_FALSE(form->OpenProject(path));
    ASSERT_FALSE(dialog.Questions().isEmpty());
    EXPECT_TRUE(dialog.Questions().last().Text.contains("Broken.opj"));
    EXPECT_EQ(dialog.Questions().last().Type, MessageType::Error);
    EXPECT_EQ(form->windowTitle(), "Paramora [No open project]");
    // No question is asked on close, because no project was opened.
    EXPECT_TRUE(form->close()) << "nothing to save over the unread file";
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(Form, AGarbageProjectIsNotOpenedAndStaysAsItWas)
{
    const QString path = DataPath("Garbage.opj");
    // A fixed 2,000-byte pattern that the project reader cannot use.
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i)
        bytes.append(char((i * 7919 + 13) % 256));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Whatever the project reader asks about such a file, declining opens nothing.
    dialog.SetFallbackAnswer(MessageResult::Cancel);
    EXPECT_FALSE(form->OpenProject(path));
    ASSERT_FALSE(dialog.Questions().isEmpty());
    EXPECT_TRUE(dialog.Questions().last().Text.contains("Garbage.opj"));
    EXPECT_EQ(form->windowTitle(), "Paramora [No open project]");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(ReadFileBytes(path), bytes);
    // The file keeps its bytes, and no second file starting with "Garbage" appears beside it.
    EXPECT_EQ(QDir(data.path()).entryList({"Garbage*"}, QDir::Files), QStringList({"Garbage.opj"}));
}

TEST_F(Form, DamagedResultsAreSetAsideOnlyWhenTheUserSaysSo)
{
    OpenProject("Alpha.opj");
    TOptimizationSetupObject setup = form->CaptureSetup();
    setup.AddItem(indicatorRange("1", "5", "60", "5", "Fast"));
    form->ApplySetup(setup);
    form->SaveProject();
    const QByteArray project = ReadFileBytes(DataPath("Alpha.opj"));
    // A new window, so that the next open finds Alpha's results file replaced and Alpha not
    // already open.
    CreateForm();
    const QByteArray garbage(6000, '\x5a');
    {
        QFile file(DataPath("Alpha.adb"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    }

    // No: nothing opens and no file changes.
    dialog.Answer(MessageResult::No);
    EXPECT_FALSE(form->OpenProject(DataPath("Alpha.opj")));
    // A single question both names the damaged file and asks whether to continue, and No defaults.
    ASSERT_EQ(dialog.Questions().size(), 1) << "the question tells the damage; no second message";
    const auto question = dialog.Questions().first();
    EXPECT_TRUE(question.Text.contains(DataPath("Alpha.adb"))) << question.Text.toStdString();
    EXPECT_TRUE(question.Text.contains("is damaged")) << question.Text.toStdString();
    EXPECT_TRUE(question.Text.endsWith("open the project with new, empty results?")) << question.Text.toStdString();
    EXPECT_EQ(question.Type, MessageType::Confirmation);
    EXPECT_EQ(question.Buttons, MessageButton::YesNo);
    EXPECT_EQ(question.DefaultButton, MessageButton::No);
    EXPECT_EQ(form->windowTitle(), "Paramora [No open project]");
    EXPECT_EQ(ReadFileBytes(DataPath("Alpha.adb")), garbage);
    EXPECT_EQ(ReadFileBytes(DataPath("Alpha.opj")), project);

    // Yes (through File > Open): the damaged file is kept aside under a new
    // name and the project opens with its setup.
    form->SetFileChooser([this](TOptimizerForm::FileDialog, const QString&, const QString&, const QString&) {
        return DataPath("Alpha.opj");
    });
    dialog.Answer(MessageResult::Yes);
    Action("Open1")->trigger();
    // The Yes answer goes to the one new question, so two questions in total are expected.
    EXPECT_EQ(dialog.Questions().size(), 2);
    EXPECT_EQ(form->windowTitle(), "Paramora [Alpha.opj]");
    EXPECT_EQ(form->CaptureSetup().Item(0)->Alias, "Fast");
    // The damaged file is kept under a name matching Alpha-damaged-*.adb with its bytes unchanged,
    // and its new name is written to the log.
    const QStringList aside = QDir(data.path()).entryList({"Alpha-damaged-*.adb"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadFileBytes(DataPath(aside.first())), garbage);
    EXPECT_TRUE(form->Session().Log().Lines().join('\n').contains(aside.first()));
}

TEST_F(Form, StartAndResumeTellWhyResultsCannotBeStoredAndRunNothing)
{
    struct Case {
        const char* Name;
        bool Suspended;
        const char* Button;
        QString StartCaption;
        QString ResumeCaption;
    };
    const QList<Case> cases = {
        {"Start", false, "Button_Start", "Start", "Suspend"},
        {"Resume of a suspended run", true, "Button_Resume", "Abort", "Resume"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Each case gets a new window and a freshly saved project, so the first case leaves
        // nothing behind for the second.
        CreateForm();
        OpenProject("Alpha.opj");
        TOptimizationSetupObject setup = form->CaptureSetup();
        setup.Chart = "SPX MA Cross";
        setup.System = "[1] MA Cross";
        setup.AddItem(indicatorRange("1", "5", "60", "5"));
        form->ApplySetup(setup);
        form->SaveProject();
        if (test.Suspended) {
            ASSERT_TRUE(ReplaceInFile(DataPath("Alpha.opj"), "Optimizing=0", "Optimizing=1"));
            ASSERT_TRUE(ReplaceInFile(DataPath("Alpha.opj"), "Suspended=0", "Suspended=1"));
            OpenProject("Alpha.opj");
            ASSERT_TRUE(form->Session().Run().IsSuspended());
        }
        // A file where the working results' folder should be: whatever its
        // rights, no program can make the working database there.
        const QString temp = form->Session().Directories().TempDirectory();
        // The working folder is replaced by a file of the same name, so no working database can be
        // made at that path.
        ASSERT_TRUE(QDir(temp).removeRecursively());
        {
            QFile file(temp);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
        }
        const qsizetype linesBefore = form->Session().Log().Lines().size();
        const qsizetype questionsBefore = dialog.Questions().size();

        Find<QPushButton>(test.Button)->click();
        ASSERT_EQ(dialog.Questions().size(), questionsBefore + 1);
        const auto told = dialog.Questions().last();
        EXPECT_TRUE(told.Text.contains(temp)) << told.Text.toStdString();
        EXPECT_EQ(told.Type, MessageType::Error);
        EXPECT_EQ(told.Buttons, MessageButton::OK);
        // The run state and both captions must stay as they were before the click, and no log line
        // may be added.
        EXPECT_EQ(form->Session().Run().IsSuspended(), test.Suspended);
        EXPECT_EQ(Find<QPushButton>("Button_Start")->text(), test.StartCaption);
        EXPECT_EQ(Find<QPushButton>("Button_Resume")->text(), test.ResumeCaption);
        EXPECT_EQ(form->Session().Log().Lines().size(), linesBefore) << "nothing was started";
        // Removes the blocking file before the next case.
        QFile::remove(temp);
    }
}

TEST_F(Form, StartWithNoNodeAnsweringTellsTheUserAndChangesNoFile)
{
    int freePort = 0;
    {
        // Listening on port 0 takes a free port. The probe closes at the end of the block, so
        // nothing answers on that port afterwards.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    form->Session().Network().SetTcpPort(freePort);
    OpenProject("Alpha.opj");
    TOptimizationSetupObject setup = form->CaptureSetup();
    setup.Chart = "SPX MA Cross";
    setup.System = "[1] MA Cross";
    setup.AddItem(indicatorRange("1", "5", "60", "5"));
    form->ApplySetup(setup);
    form->SaveProject();
    const QByteArray project = ReadFileBytes(DataPath("Alpha.opj"));
    const QStringList files = QDir(data.path()).entryList(QDir::Files);

    Find<QPushButton>("Button_Start")->click();
    // The node error arrives asynchronously, so the test allows up to 10 s for the question.
    ASSERT_TRUE(WaitFor([this] { return !dialog.Questions().isEmpty(); }, 10000));
    EXPECT_TRUE(dialog.Questions().last().Text.startsWith("Quorvanta not accessible at 127.0.0.1, TCP port "))
        << dialog.Questions().last().Text.toStdString();
    ASSERT_TRUE(WaitFor([this] { return !form->Session().Run().IsRunning(); }));
    EXPECT_FALSE(form->Session().Run().IsSuspended());
    EXPECT_EQ(Find<QPushButton>("Button_Start")->text(), "Start");
    EXPECT_TRUE(Find<QPushButton>("Button_Start")->isEnabled());
    // Neither the project file nor the list of files in the data directory may change.
    EXPECT_EQ(ReadFileBytes(DataPath("Alpha.opj")), project);
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), files);
}

TEST_F(Form, TabsInOrderWithPlacesForTheirFrames)
{
    OpenProject("Alpha.opj");
    auto* tabs = Find<QTabWidget>("PageControl1");
    const QStringList captions = {"Setup", "Rules", "Progress", "Log", "Visual", "Stats", "All Results",
                                  "Quick Query", "Advance Query", "2D Graph", "3D Graph"};
    ASSERT_EQ(tabs->count(), captions.size());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_FALSE(Find<QWidget>("Grid_StatVisibility")->isEnabled()) << "controls of a later feature stay disabled";

    auto* frame = new QLabel("frame");
    // SetTabContent places a widget on a known sheet and returns false for a sheet name that does
    // not exist.
    ASSERT_TRUE(form->SetTabContent("TabSheet_AllResults", frame));
    EXPECT_EQ(form->TabContent("TabSheet_AllResults"), frame);
    EXPECT_FALSE(form->SetTabContent("TabSheet_Nowhere", new QLabel));

    const QStringList names = {"Setup", "Rules", "Progress", "Log", "Visual", "Stats", "AllResults",
                               "QuickQuery", "AdvanceQuery", "2DGraph", "3DGraph"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        Screenshot("main_tab_" + names[i]);
    }
}

TEST_F(Form, MenuItemsOfMissingFeaturesWaitForTheirHooks)
{
    OpenProject("Alpha.opj");
    // Items with no hook start disabled and become enabled once SetHooks provides one.
    EXPECT_FALSE(Action("Network1")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("Button_AskQuorvanta")->isEnabled());
    int network = 0, prints = 0, helps = 0, captures = 0;
    QWidget* helpedWindow = nullptr;
    TasMainWindowHooks hooks;
    hooks.NetworkSetup = [&] { ++network; };
    hooks.Print = [&] { ++prints; };
    hooks.Help = [&](QWidget* active) {
        ++helps;
        helpedWindow = active;
    };
    hooks.ScreenshotCapture = [&] { ++captures; };
    // A coroutine that returns no chart choice. It only needs to be set for the button to become
    // enabled.
    hooks.AskQuorvanta = [](QString, QString) -> QCoro::Task<std::optional<TasMainWindowHooks::ChartChoice>> {
        co_return std::nullopt;
    };
    form->SetHooks(hooks);
    EXPECT_TRUE(Action("Network1")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("Button_AskQuorvanta")->isEnabled());
    Action("Network1")->trigger();
    EXPECT_EQ(network, 1);

    QLineEdit* chart = Find<QLineEdit>("Edit_Chart");
    chart->setFocus();
    QTest::keyClick(chart, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(prints, 1);
    // F1 passes the window that is active, here the form. Shift+F1 reaches no hook.
    QTest::keyClick(chart, Qt::Key_F1);
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(helpedWindow, form.get());
    QTest::keyClick(chart, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(helps, 1) << "Shift+F1 does nothing";
    QTest::keyClick(chart, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(captures, 1);
    // The window takes Ctrl+P, F1 and Ctrl+J as shortcuts, so no letter is typed into the focused
    // chart field.
    EXPECT_EQ(chart->text(), "") << "the keys do not reach the focused control";
}

TEST_F(Form, AboutBoxNamesVersionAndBuild)
{
    // Registered before the trigger, because the trigger blocks inside the dialog's event loop.
    // Clicking OK ends that loop, and without it the poll rejects the dialog after about 5 s.
    WhenModal<QDialog>([](QDialog* about) {
        EXPECT_EQ(about->windowTitle(), "About Paramora");
        EXPECT_EQ(about->findChild<QLabel*>("Label_Product")->text(), "Paramora");
        EXPECT_EQ(about->findChild<QLabel*>("Label_Version")->text(), "Version 2.00");
        EXPECT_EQ(about->findChild<QLabel*>("Label_Build")->text(), "Build 9");
        pmtest::saveScreenshot(about, "about_box");
        about->findChild<QPushButton*>("BB_OK")->click();
    });
    Action("About1")->trigger();
}

} // namespace

TEST_F(Form, ExportItemsActOnlyOnTabsWithAResultGrid)
{
    OpenProject("Alpha.opj");
    int excel = 0, text = 0;
    TasMainWindowHooks hooks;
    hooks.ExportTableToExcel = [&] { ++excel; };
    hooks.ExportTableToTextFile = [&] { ++text; };
    form->SetHooks(hooks);
    auto* tabs = Find<QTabWidget>("PageControl1");
    QMenu* tool = Find<QMenu>("MM_Tool");
    struct Case {
        const char* tab;
        bool enabled;
    };
    // Only the All Results, Easy Ranking and Advance Query sheets have a result grid to export.
    const Case cases[] = {{"TabSheet_Log", false},        {"TabSheet_ResultDistribution", false},
                          {"TabSheet_AllResults", true},  {"TabSheet_EasyRanking", true},
                          {"TabSheet_AdvanceQuery", true}, {"TabSheet_2DPlot", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        tabs->setCurrentWidget(Find<QWidget>(c.tab));
        // The export items are set from the current tab when the Tool menu is about to show, so
        // the signal is emitted by hand without opening the menu.
        emit tool->aboutToShow();
        EXPECT_EQ(Action("MI_ExportTableToExcel")->isEnabled(), c.enabled);
        EXPECT_EQ(Action("ExportTableToTextFile1")->isEnabled(), c.enabled);
    }
    // The last case left the 2D plot tab current with the items disabled, so the trigger must not
    // reach the hook.
    Action("MI_ExportTableToExcel")->trigger();
    EXPECT_EQ(excel, 0) << "a disabled item does nothing";
    tabs->setCurrentWidget(Find<QWidget>("TabSheet_AdvanceQuery"));
    emit tool->aboutToShow();
    Action("MI_ExportTableToExcel")->trigger();
    Action("ExportTableToTextFile1")->trigger();
    EXPECT_EQ(excel, 1);
    EXPECT_EQ(text, 1);
}

/*
 * End-to-end tests drive the main window against two node processes and check it against the
 * command-line tool on the same project file. WindowRun starts both nodes and points the session
 * at the local node's TCP port. It adds the second node as a custom node and builds the program
 * windows over the form. Each test creates or opens a project, runs it from the window or the
 * command line, and then compares what both sides store through the CLI's "show" and "query"
 * output. EditorRulesRun builds rules in the editor dialogs and runs them beside the same rules
 * typed as arguments. SlowWindowRun gives the nodes a per-case delay, so a run still has cases
 * pending when the window closes.
 */
#include "tests/e2e/processes.h"
#include "tests/gui/main/formfixture.h"
#include "tests/support/screenshots.h"

#include "gui/app/programwindows.h"
#include "gui/graphs/opreportqueryform.h"
#include "gui/graphs/reportwindows.h"
#include "gui/results/advancequeryframe.h"
#include "gui/results/easyqueryframe.h"
#include "gui/results/resultgrid.h"
#include "project/keyvaluelist.h"
#include "gui/main/rulesgridmodel.h"
#include "gui/editors/rulechartsettingseditorform.h"
#include "gui/editors/ruledatasettingseditorform.h"
#include "gui/editors/ruleeditordialog.h"
#include "gui/editors/ruleindicatorsystemparamseditorform.h"
#include "gui/editors/ruleindicatorsystemsettingeditorform.h"
#include "results/resulttablemodel.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QTest>

using namespace e2e;

namespace {

// The window's Edit_Chart and the CLI's --chart both use this name, so both sides address the same
// chart on the nodes.
const QString Chart = QStringLiteral("SYN1 MA Cross");
const QString System = QStringLiteral("[1] MA Cross");

// The window under a real X server with two quorvanta-node processes on
// 127.0.0.1: the local node and one network node.
class WindowRun : public FormFixture {
protected:
    // Both node processes get the same arguments. The default is none, and SlowWindowRun passes a
    // per-case delay through here.
    explicit WindowRun(const QStringList& nodeArguments = {})
        : local(nodeArguments)
        , remote(nodeArguments)
    {
    }

    void SetUp() override
    {
        // The base SetUp runs first because form and dialog come from it and are used below.
        FormFixture::SetUp();
        // A fatal failure here ends the test before any window step if either node process did not
        // start.
        ASSERT_TRUE(local.Started() && remote.Started());
        // Any question the scripted dialog has no other answer for gets Yes. The close-during-run
        // test relies on this to both continue and save.
        dialog.SetFallbackAnswer(MessageResult::Yes);
        TasOptimizerSession& session = form->Session();
        // The session talks to the local node on the port its process reported.
        session.Network().SetTcpPort(local.Port());
        TasNodeSelection& selection = session.Selection();
        // Only the local node and the custom REMOTE entry take part. That is why the Progress grid
        // in the first test has exactly those two rows.
        selection.SetEnabled(true);
        selection.SetAllVisible(false);
        selection.SetUseLocal(true);
        selection.AddCustom(QStringLiteral("REMOTE"), QStringLiteral("127.0.0.1"), remote.Port());
        // The window's CPU slider is set to 20, the same level the CLI runs pass as --cpu-level
        // 20.
        form->findChild<QSlider*>(QStringLiteral("TB_CPU"))->setValue(20);
        // The program windows take the form and dialog by reference, so they are built last here
        // and destroyed first in TearDown.
        windows = std::make_unique<TasProgramWindows>(*form, dialog);
    }

    void TearDown() override
    {
        // The windows refer to the form, so they are released before the base fixture tears the
        // form down.
        windows.reset();
        FormFixture::TearDown();
    }

    // This is the absolute path of P.opj in the fixture's data directory. OpenProject is given the
    // bare name of the same file.
    QString Project() const { return DataPath(QStringLiteral("P.opj")); }
    // These arguments are appended to every CLI call, so the CLI uses the same data directory as
    // the window.
    QStringList Common() const { return {QStringLiteral("--data-dir"), data.path()}; }

    // A project of two rules (15 cases) on the nodes' chart, made by the
    // command line.
    void InitProject()
    {
        // 5..25/5 yields 5, 10, 15, 20, 25 and 50..80/15 yields 50, 65, 80. Five times three
        // values gives the 15 cases the tests expect.
        const CliResult init = Cli(QStringLiteral("init"),
                                   {QStringLiteral("--chart"), Chart, QStringLiteral("--system"), System,
                                    QStringLiteral("--rule"), QStringLiteral("param:1:0=5..25/5;alias=Fast"),
                                    QStringLiteral("--rule"), QStringLiteral("param:1:1=50..80/15;alias=Slow")});
        ASSERT_EQ(init.ExitCode, 0) << init.Err.toStdString();
    }

    CliResult Cli(const QString& command, const QStringList& extra = {}) const
    {
        // The argument order is command, project path, the common options, then the caller's
        // extras.
        return RunCli(QStringList{command, Project()} + Common() + extra);
    }

    qint64 CliCount() const
    {
        // The count is read back through the CLI with CSV output, not from the window's session.
        const CliResult result = Cli(QStringLiteral("query"), {QStringLiteral("--csv"),
                                                               QStringLiteral("Select Count(*) From OpResult")});
        const QStringList lines = result.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Output such as "Count(*)\r\n15\r\n" splits into a header and one value, which gives 15.
        // Any other shape returns -1, which never equals a real count.
        return lines.size() == 2 ? lines[1].toLongLong() : -1;
    }

    // "show" without the lines that name the moment of the snapshot.
    QString CliShow() const
    {
        // The substring "napshot" matches both "Snapshot" and "snapshot", so every snapshot line
        // is dropped whatever its case.
        QStringList lines = Cli(QStringLiteral("show")).Out.split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("napshot")); });
        return lines.join(QLatin1Char('\n'));
    }

    // Presses Start and waits for the run's last log line.
    void RunToCompletion()
    {
        // The grid is looked up before Start is clicked, so the wait below can poll it.
        QTableView* log = Find<QTableView>(QStringLiteral("Grid_Log"));
        Find<QPushButton>(QStringLiteral("Button_Start"))->click();
        // Completion means row 0 of the log grid ends with the final message. The run gets up to
        // 120 seconds.
        const bool completed = WaitFor(
            [&] {
                return log->model()->rowCount() > 0
                    && log->model()->index(0, 0).data().toString().endsWith(QStringLiteral("Optimization completed."));
            },
            120000);
        // On a timeout the session's whole log is printed to explain the failure.
        ASSERT_TRUE(completed) << form->Session().Log().Lines().join('\n').toStdString();
    }

    // Sum of the Progress grid's "Total Cases".
    qint64 ProgressTotal()
    {
        // Column 2 of each row is summed. A cell that does not parse as a number adds 0.
        QAbstractItemModel* grid = Find<QTableView>(QStringLiteral("Grid_Progress"))->model();
        qint64 total = 0;
        for (int row = 0; row < grid->rowCount(); ++row)
            total += grid->index(row, 2).data().toLongLong();
        return total;
    }

    NodeProcess local;
    NodeProcess remote;
    // What the program plugs into the window, the result views included.
    std::unique_ptr<TasProgramWindows> windows;
};

TEST_F(WindowRun, ProjectOfTheCommandLineRunsInTheWindowAndComesBackWhole)
{
    InitProject();
    // The CLI's view of the project is captured before the window opens or saves it, for the
    // comparison at the end.
    const QString before = CliShow();

    OpenProject(QStringLiteral("P.opj"));
    // The title carries the opened file's name.
    EXPECT_EQ(form->windowTitle(), "Paramora [P.opj]");
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("Edit_Chart"))->text(), Chart);
    RunToCompletion();

    QAbstractItemModel* progress = Find<QTableView>(QStringLiteral("Grid_Progress"))->model();
    // The local node comes first. The remote row only has to start with REMOTE because it may
    // carry more text.
    ASSERT_EQ(progress->rowCount(), 2);
    EXPECT_EQ(progress->index(0, 0).data().toString(), "LOCAL");
    EXPECT_TRUE(progress->index(1, 0).data().toString().startsWith("REMOTE"));
    QStringList columns;
    QVector<QStringList> rows;
    // The stored rows are counted in-process, straight from the open project's results,
    // independent of the grids.
    ASSERT_TRUE(form->Session().Project().Results().Query(QStringLiteral("Select Count(*) From OpResult"), columns, rows));
    EXPECT_EQ(rows.value(0).value(0).toLongLong(), 15);
    EXPECT_EQ(ProgressTotal(), 15) << "the nodes' counts add up to the stored rows";
    // The snapshot label leaves its empty-state text once the run has stored a snapshot.
    EXPECT_NE(Find<QLabel>(QStringLiteral("ST_Snapshot_Status"))->text(), "No snapshot")
        << "the run's new snapshot is shown";
    for (const QString& status : {QStringLiteral("ST_Progress"), QStringLiteral("ST_SpeedValue")})
        EXPECT_EQ(Find<QLabel>(status)->text(), "") << "the display is emptied after the run";

    auto* tabs = Find<QTabWidget>(QStringLiteral("PageControl1"));
    // These names only label the screenshot files. value(i) yields an empty name if there are more
    // tabs than names.
    const QStringList names = {"Setup", "Rules", "Progress", "Log", "Visual", "Stats", "AllResults",
                               "QuickQuery", "AdvanceQuery", "2DGraph", "3DGraph"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        pmtest::saveScreenshot(form.get(), QStringLiteral("finished_run_tab_") + names.value(i));
    }
    // Index 2 is the Progress tab in the list above.
    tabs->setCurrentIndex(2);
    pmtest::saveScreenshot(form.get(), QStringLiteral("finished_run"));

    // The results in their tabs: every row, rule columns headed by their
    // aliases; Quick Query ranked by a click on a statistic's heading.
    tabs->setCurrentWidget(Find<QWidget>(QStringLiteral("TabSheet_AllResults")));
    // All 15 stored rows appear, and column 0 is headed by the alias "Fast" given to rule 1 at
    // init.
    auto* all = Find<QTableView>(QStringLiteral("DBGrid_AllResults"));
    EXPECT_EQ(all->model()->rowCount(), 15);
    EXPECT_EQ(all->model()->headerData(0, Qt::Horizontal).toString(), "Fast");
    pmtest::saveScreenshot(form.get(), QStringLiteral("results_all_results"));

    // A double-click shows the row's case on the local node's chart; one
    // more while that exchange is under way does nothing.
    const QString started = QStringLiteral("< CHARTSTARTPROCESSING");
    // Chart starts already in the local node's log are counted first, so that only the ones caused
    // by the clicks are measured.
    const qsizetype startsBefore = local.Log().count(started);
    // The click goes to the centre of the first row's first cell, in viewport coordinates.
    const QPoint cell = all->visualRect(all->model()->index(0, 0)).center();
    // As a user's double-click comes: a click, then the second press.
    const auto doubleClick = [&] {
        QTest::mouseClick(all->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(all->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    };
    doubleClick();
    // Checking right after the first double-click shows the exchange with the node has begun
    // before the second one arrives.
    EXPECT_TRUE(form->IsTalkingToQuorvanta());
    doubleClick();
    // The second double-click must not start a new exchange. The wait allows up to 20 seconds for
    // the first to finish.
    ASSERT_TRUE(WaitFor([&] { return !form->IsTalkingToQuorvanta(); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return local.Log().count(started) > startsBefore; }));
    // Exactly one new start line proves that the second double-click was ignored.
    EXPECT_EQ(local.Log().count(started), startsBefore + 1) << local.Log().toStdString();

    tabs->setCurrentWidget(Find<QWidget>(QStringLiteral("TabSheet_EasyRanking")));
    auto* filter = Find<QTableView>(QStringLiteral("Grid_EasyRanking_Filter"));
    auto* ranked = Find<QTableView>(QStringLiteral("DBGrid_EasyRanking"));
    // The ClosedNetProfit column is found by its heading; profit stays -1 if none matches.
    int profit = -1;
    for (int c = 0; c < filter->model()->columnCount(); ++c)
        if (filter->model()->headerData(c, Qt::Horizontal).toString() == "ClosedNetProfit")
            profit = c;
    ASSERT_GE(profit, 0);
    // The header signal is emitted twice, as two clicks would. The check below expects descending
    // order after the second one.
    for (int click = 0; click < 2; ++click)
        emit filter->horizontalHeader()->sectionClicked(profit);
    // The rebuild arrives through the event queue.
    auto* rankedModel = qobject_cast<TasResultTableModel*>(ranked->model());
    // qobject_cast yields null if the ranked grid's model is not a result table model, so the test
    // stops here instead of dereferencing it.
    ASSERT_NE(rankedModel, nullptr);
    // The rebuilt SQL must end in a descending order on ClosedNetProfit.
    ASSERT_TRUE(WaitFor([&] { return rankedModel->Sql().endsWith(" Order By ClosedNetProfit DESC"); }))
        << rankedModel->Sql().toStdString();
    EXPECT_EQ(rankedModel->rowCount(), 15);
    // The sorted column's heading gains a marker character at its end.
    EXPECT_TRUE(filter->model()->headerData(profit, Qt::Horizontal).toString().endsWith(QChar(0x25BC)));
    // Row 0 and row 14 are the first and last of the 15 ranked rows. Descending order puts the
    // larger profit first.
    const double best = ranked->model()->index(0, profit).data().toString().toDouble();
    const double worst = ranked->model()->index(14, profit).data().toString().toDouble();
    EXPECT_GE(best, worst);
    pmtest::saveScreenshot(form.get(), QStringLiteral("results_quick_query"));

    // Saved by the window, the project reads the same in the command line,
    // with the run and its results.
    Action(QStringLiteral("Save1"))->trigger();
    // The windows and then the form are destroyed, so the CLI reads the project only after the
    // window is gone.
    windows.reset();
    form.reset();
    const QString after = CliShow();
    // section(..., 0, 0) keeps the text before the first "Run". The setup part must read the same,
    // and the run part may differ.
    EXPECT_EQ(after.section(QStringLiteral("Run"), 0, 0), before.section(QStringLiteral("Run"), 0, 0))
        << "before:\n" << before.toStdString() << "\nafter:\n" << after.toStdString();
    EXPECT_TRUE(after.contains("Fast")) << after.toStdString();
    EXPECT_EQ(CliCount(), 15);
}

// A value no node takes (a fast length above what the system allows):
// the window's run suspends within seconds, says which rule and value in
// the log and in a message, and leaves Abort and Resume to the user.
TEST_F(WindowRun, AValueTheNodesRefuseSuspendsTheRunAndNamesIt)
{
    // The four listed lengths times 45, 55, 65 give 12 cases, and the value 5000 is the one
    // expected to be refused.
    const CliResult init = Cli(QStringLiteral("init"),
                               {QStringLiteral("--chart"), Chart, QStringLiteral("--system"), System,
                                QStringLiteral("--rule"), QStringLiteral("param:1:0=list:4|6|5000|8"),
                                QStringLiteral("--rule"), QStringLiteral("param:1:1=45..65/10")});
    ASSERT_EQ(init.ExitCode, 0) << init.Err.toStdString();
    OpenProject(QStringLiteral("P.opj"));
    // The refusal names the rule's index, its label and the value. Questions and log lines are
    // matched against this exact text.
    const QString refusal = QStringLiteral("The nodes refuse the value 5000 of rule 1 (I1_P0_): optimization suspended.");
    auto* start = Find<QPushButton>(QStringLiteral("Button_Start"));
    auto* resume = Find<QPushButton>(QStringLiteral("Button_Resume"));
    start->click();
    // This scans every question the scripted dialog has recorded so far for one that begins with
    // the refusal.
    const auto told = [&] {
        for (const TasScriptedMessageDialog::Question& q : dialog.Questions())
            if (q.Text.startsWith(refusal))
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(told, 60000)) << form->Session().Log().Lines().join('\n').toStdString();
    const QStringList log = form->Session().Log().Lines();
    // The refusal is logged exactly once, not once per node or per retry.
    EXPECT_EQ(log.filter(refusal).size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("given up")).isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("Optimization completed.")).isEmpty());
    // An enabled Resume button marks the run as suspended. Up to 20 seconds are allowed for the
    // controls to follow.
    ASSERT_TRUE(WaitFor([&] { return resume->isEnabled(); }, 20000));
    // Removing '&' strips the keyboard mnemonic marker from the button texts.
    EXPECT_EQ(start->text().remove(QLatin1Char('&')), "Abort");
    EXPECT_EQ(resume->text().remove(QLatin1Char('&')), "Resume");
    pmtest::saveScreenshot(form.get(), QStringLiteral("refused_value_suspended"));
}

TEST_F(WindowRun, ProjectBuiltInTheWindowRunsInTheCommandLine)
{
    // Every file dialog returns the project path, so New creates P.opj without a real chooser.
    form->SetFileChooser([this](TOptimizerForm::FileDialog, const QString&, const QString&, const QString&) {
        return Project();
    });
    Action(QStringLiteral("New1"))->trigger();
    ASSERT_EQ(form->windowTitle(), "Paramora [P.opj]");
    Find<QLineEdit>(QStringLiteral("Edit_Chart"))->setText(Chart);
    Find<QLineEdit>(QStringLiteral("Edit_System"))->setText(System);
    Find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    // The parameter editor reads the system's parameters from the local
    // node; two of its rows become the rules.
    WhenModal<TRuleIndicatorSystemSettingEditorForm>([&](TRuleIndicatorSystemSettingEditorForm* d) {
        TasParameterEditorModel& model = d->Model();
        // It waits until at least two parameter rows have come from the node and reading has
        // finished.
        ASSERT_TRUE(WaitFor([&] { return model.rowCount() >= 2 && !d->IsReading(); }, 20000));
        // The editor's header marker names the system the parameters were read from.
        EXPECT_EQ(d->Header()->Marker()->text(), "[1] Optimize Target");
        // Rows 0 and 1 get the same ranges as InitProject's rules (5..25/5 and 50..80/15), so the
        // CLI run yields 15 cases.
        for (const auto& [row, first, last, inc] : {std::tuple{0, "5", "25", "5"}, std::tuple{1, "50", "80", "15"}}) {
            model.setData(model.index(row, TasParameterEditorModel::ColOn), Qt::Checked, Qt::CheckStateRole);
            model.SetCell(row, TasParameterEditorModel::ColFrom, first);
            model.SetCell(row, TasParameterEditorModel::ColTo, last);
            model.SetCell(row, TasParameterEditorModel::ColInc, inc);
        }
        d->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    Action(QStringLiteral("IndicatorParameters1"))->trigger();
    // Both checked rows became rules in the window's setup.
    ASSERT_EQ(form->CaptureSetup().ItemCount(), 2);
    Action(QStringLiteral("Save1"))->trigger();
    windows.reset();
    form.reset();

    // The CLI run uses the local node's port and the same CPU level as the window, and --yes
    // answers its prompts.
    const CliResult run = Cli(QStringLiteral("run"), {QStringLiteral("--tcp-port"), QString::number(local.Port()),
                                                      QStringLiteral("--cpu-level"), QStringLiteral("20"),
                                                      QStringLiteral("--yes")});
    EXPECT_EQ(run.ExitCode, 0) << run.Out.toStdString() << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains("Optimization completed.")) << run.Out.toStdString();
    EXPECT_EQ(CliCount(), 15);
}

// The keys of the query windows in a project file, in file order.
QStringList QueryWindowKeys(const QString& path)
{
    // The check fails, but the function still returns, if the file cannot be loaded. The result is
    // then an empty list.
    TasKeyValueList list;
    EXPECT_TRUE(list.LoadFromFile(path));
    QStringList keys;
    // Only QueriesCount and the Queries_ entries are kept, as "name=value" in file order, so
    // comparing two lists also compares their order.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Name(i) == QLatin1String("QueriesCount") || list.Name(i).startsWith(QLatin1String("Queries_")))
            keys << list.Name(i) + QLatin1Char('=') + list.ValueAt(i);
    return keys;
}

// Query windows saved with the project pass through the command line's run
// unchanged, and the window opens them again with their settings over the
// rows the command line computed.
TEST_F(WindowRun, QueryWindowsOfAProjectSurviveTheCommandLine)
{
    InitProject();
    OpenProject(QStringLiteral("P.opj"));
    // One quick query window and one advanced query window are opened. processEvents lets both be
    // created before they are listed.
    Action(QStringLiteral("QuickQuery1"))->trigger();
    Action(QStringLiteral("AdvancedQuery1"))->trigger();
    QApplication::processEvents();
    QList<TOpReportForm*> open = windows->QueryWindows().Windows();
    ASSERT_EQ(open.size(), 2);
    // The windows are listed in opening order, so the quick one is first.
    auto* quick = qobject_cast<TOpReportQueryEasyForm*>(open[0]);
    auto* advance = qobject_cast<TOpReportQueryAdvanceForm*>(open[1]);
    ASSERT_TRUE(quick && advance);
    // The quick query is limited to 4 records, which the reopened window must show again.
    quick->Frame()->findChild<QCheckBox*>(QStringLiteral("CB_EasyRanking_LimitRecords"))->setChecked(true);
    quick->Frame()->findChild<QLineEdit*>(QStringLiteral("Edit_EasyRanking_LimitValue"))->setText(QStringLiteral("4"));
    const QString sql = QStringLiteral("Select cb.* FROM OpResult cb Order By ClosedNetProfit DESC");
    advance->Frame()->Memo().setPlainText(sql);
    // Apply runs the typed SQL, so the saved query holds it.
    advance->Frame()->findChild<QPushButton*>(QStringLiteral("Button_AdvQuery_Apply"))->click();
    QApplication::processEvents();
    Action(QStringLiteral("Save1"))->trigger();
    // The saved keys are read straight from the file after the window's save.
    const QStringList saved = QueryWindowKeys(Project());
    EXPECT_TRUE(saved.contains(QStringLiteral("QueriesCount=2"))) << saved.join('\n').toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("Queries_0_Type=QuickQuery")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Queries_0_ERanking_LimitRecValue=4")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Queries_1_Type=AdvanceQuery")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Queries_1_AdvQuerySQL_Line_0=") + sql));
    windows.reset();
    form.reset();

    const CliResult run = Cli(QStringLiteral("run"), {QStringLiteral("--tcp-port"), QString::number(local.Port()),
                                                      QStringLiteral("--cpu-level"), QStringLiteral("20"),
                                                      QStringLiteral("--yes")});
    ASSERT_EQ(run.ExitCode, 0) << run.Out.toStdString() << run.Err.toStdString();
    EXPECT_EQ(CliCount(), 15);
    // The CLI run must leave every query window key, and its order, as the window saved it.
    EXPECT_EQ(QueryWindowKeys(Project()), saved) << "the command line keeps the windows' keys as they were";

    CreateForm();
    // This is the same build order as SetUp: a fresh form first, then the program windows over it.
    windows = std::make_unique<TasProgramWindows>(*form, dialog);
    OpenProject(QStringLiteral("P.opj"));
    // Reopening the project restores both query windows. The test waits until both are visible.
    ASSERT_TRUE(WaitFor([&] {
        const QList<TOpReportForm*> back = windows->QueryWindows().Windows();
        return back.size() == 2 && back[0]->isVisible() && back[1]->isVisible();
    }));
    open = windows->QueryWindows().Windows();
    // Each restored window is named after its type with its position number.
    EXPECT_EQ(windows->QueryWindows().Names(), (QStringList{"QuickQuery1", "AdvanceQuery2"}));
    quick = qobject_cast<TOpReportQueryEasyForm*>(open[0]);
    advance = qobject_cast<TOpReportQueryAdvanceForm*>(open[1]);
    ASSERT_TRUE(quick && advance);
    EXPECT_TRUE(quick->Frame()->findChild<QCheckBox*>(QStringLiteral("CB_EasyRanking_LimitRecords"))->isChecked());
    // The 4-record limit applies again over the 15 rows the CLI computed, while the advanced query
    // shows all 15.
    EXPECT_TRUE(WaitFor([&] { return quick->Grid().Model().rowCount() == 4; }))
        << quick->Grid().Model().rowCount();
    EXPECT_EQ(advance->Frame()->Memo().toPlainText(), sql);
    EXPECT_EQ(advance->Grid().Model().rowCount(), 15);
    pmtest::saveScreenshot(advance, QStringLiteral("query_window_after_cli_run"));
}

// What a query prints, as CSV lines.
QStringList QueryLines(const QString& project, const QStringList& common, const QString& sql)
{
    // The arguments are query, the project, the shared options, --csv and the SQL. The result is a
    // header line followed by one line per row.
    const CliResult result = RunCli(QStringList{QStringLiteral("query"), project} + common
                                    + QStringList{QStringLiteral("--csv"), sql});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    return result.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void CheckBox(QWidget* d, const char* name)
{
    // Any button type is accepted, so both check boxes and radio buttons (the RB_ names) can be
    // set this way.
    auto* box = d->findChild<QAbstractButton*>(QLatin1String(name));
    // A missing widget fails with its name and returns without touching anything.
    ASSERT_NE(box, nullptr) << name;
    box->setChecked(true);
}

void TypeText(QWidget* d, const char* name, const char* text)
{
    auto* edit = d->findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(QLatin1String(text));
}

// Rules made in the window's rule editors against the same rules typed for
// the command line.
class EditorRulesRun : public WindowRun {
protected:
    // A new project on the nodes' chart, the Rules tab in front.
    void NewProject()
    {
        // The chooser always answers with P.opj, so New creates that file in the data directory.
        form->SetFileChooser([this](TOptimizerForm::FileDialog, const QString&, const QString&, const QString&) {
            return Project();
        });
        Action(QStringLiteral("New1"))->trigger();
        Find<QLineEdit>(QStringLiteral("Edit_Chart"))->setText(Chart);
        Find<QLineEdit>(QStringLiteral("Edit_System"))->setText(System);
        // Index 1 brings the Rules tab to the front, where the rule actions are used.
        Find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    }

    // Saves the window's project, makes one of the typed rules, runs both
    // with paramora-cli and returns the rows of both (a header line, then
    // one line per case: the rule values in rule order, the net profit and
    // the trades) for the caller to compare.
    void RunBoth(const QStringList& typedRules, QStringList& fromEditors, QStringList& fromTyped)
    {
        const int ruleCount = int(typedRules.size());
        // The window's project must hold one rule per typed rule, or the rows cannot line up.
        ASSERT_EQ(form->CaptureSetup().ItemCount(), ruleCount);
        Action(QStringLiteral("Save1"))->trigger();
        windows.reset();
        form.reset();

        // The typed rules go into a second project, Typed.opj, beside the window's P.opj.
        const QString typed = DataPath(QStringLiteral("Typed.opj"));
        QStringList init{QStringLiteral("init"), typed};
        init << Common() << QStringLiteral("--chart") << Chart << QStringLiteral("--system") << System;
        for (const QString& rule : typedRules)
            init << QStringLiteral("--rule") << rule;
        const CliResult made = RunCli(init);
        ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
        const QStringList runArguments = {QStringLiteral("--tcp-port"), QString::number(local.Port()),
                                          QStringLiteral("--cpu-level"), QStringLiteral("20"), QStringLiteral("--yes")};
        // Both projects run with the same arguments, and every run must report no lost cases.
        for (const QString& project : {Project(), typed}) {
            const CliResult run = RunCli(QStringList{QStringLiteral("run"), project} + Common() + runArguments);
            ASSERT_EQ(run.ExitCode, 0) << run.Out.toStdString() << run.Err.toStdString();
            EXPECT_TRUE(run.Out.contains("Lost cases: 0")) << run.Out.toStdString();
        }
        QStringList columns;
        for (int k = 1; k <= ruleCount; ++k)
            columns << QStringLiteral("Op_%1").arg(k);
        // With two rules this is "Select Op_1, Op_2, ClosedNetProfit, TotalTrades From OpResult
        // Order By Op_1, Op_2". Ordering by every rule column lines up both outputs row by row.
        const QString sql = QStringLiteral("Select %1, ClosedNetProfit, TotalTrades From OpResult Order By %1")
                                .arg(columns.join(QStringLiteral(", ")));
        fromEditors = QueryLines(Project(), Common(), sql);
        fromTyped = QueryLines(typed, Common(), sql);
    }

    // The net profits of the rows, each once.
    static QSet<QString> Profits(const QStringList& lines)
    {
        QSet<QString> profits;
        // The header line is skipped. The second-to-last field is ClosedNetProfit, since
        // TotalTrades is last: "a,b,120.5,7" gives "120.5".
        for (const QString& line : lines.mid(1))
            profits.insert(line.section(QLatin1Char(','), -2, -2));
        return profits;
    }
};

TEST_F(EditorRulesRun, DataAndSystemSettingsRulesRunAsTheSameRulesTypedOnTheCommandLine)
{
    NewProject();
    // Daily and weekly bars of the primary series.
    WhenModal<TRuleDataSettingsEditorForm>([&](TRuleDataSettingsEditorForm* d) {
        ASSERT_TRUE(WaitFor([&] { return !d->IsReading(); }, 20000));
        CheckBox(d, "CB_BarType");
        CheckBox(d, "CB_BarType_Daily");
        CheckBox(d, "CB_BarType_Weekly");
        TypeText(d, "Edit_BarType_Daily_Max", "1");
        TypeText(d, "Edit_BarType_Weekly_Max", "1");
        d->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    Action(QStringLiteral("DataSettings1"))->trigger();
    // No commission or a flat 10; fills at the open or at the worst price.
    WhenModal<TRuleIndicatorSystemParamsEditorForm>([&](TRuleIndicatorSystemParamsEditorForm* d) {
        ASSERT_TRUE(WaitFor([&] { return !d->IsReading() && d->Indicator() == 1; }, 20000));
        CheckBox(d, "CB_Commission");
        CheckBox(d, "CB_Commission_None");
        CheckBox(d, "CB_Commission_FlatRate");
        TypeText(d, "Edit_Commission_FlatRate_Max", "10");
        CheckBox(d, "CB_FillMechanism");
        CheckBox(d, "CB_Fill_Exact");
        CheckBox(d, "CB_Fill_Worst");
        d->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    Action(QStringLiteral("IndicatorSystemSettings1"))->trigger();
    QStringList fromEditors;
    QStringList fromTyped;
    // Two bar types times two commission choices times two fill mechanisms give 8 cases.
    RunBoth({QStringLiteral("data:0:bartype=list:**BarTypeDaily,1,1,0,1,1,1|**BarTypeWeekly,1,1,0,1,1,1"),
             QStringLiteral("system:1:comm=list:NONE|**FLATRATE,1,1,1,@10,@10,@5"),
             QStringLiteral("system:1:fillmech=list:EXACT|WORST")},
            fromEditors, fromTyped);
    // Nine lines are the header plus the 8 cases.
    ASSERT_EQ(fromEditors.size(), 9) << fromEditors.join('\n').toStdString();
    // The rows; the headers name the columns by the rules' aliases.
    EXPECT_EQ(fromEditors.mid(1).join('\n').toStdString(), fromTyped.mid(1).join('\n').toStdString());
    // Every value of every rule changes the statistics.
    EXPECT_EQ(Profits(fromEditors).size(), 8) << fromEditors.join('\n').toStdString();
}

TEST_F(EditorRulesRun, SuperpositionRuleRunsAsTheSameRuleTypedOnTheCommandLine)
{
    NewProject();
    // None, price range bars of 2 within each day, Renko bricks of 1.5
    // running on over the days.
    WhenModal<TRuleDataSettingsEditorForm>([&](TRuleDataSettingsEditorForm* d) {
        ASSERT_TRUE(WaitFor([&] { return !d->IsReading(); }, 20000));
        for (const char* name : {"CB_SuperPosition", "CB_SuperPos_None", "CB_SuperPos_PriceRange", "CB_SuperPos_Renko"})
            CheckBox(d, name);
        TypeText(d, "Edit_SuperPos_PriceRange_Min", "2");
        TypeText(d, "Edit_SuperPos_PriceRange_Max", "2");
        TypeText(d, "Edit_SuperPos_Renko_Min", "1.5");
        TypeText(d, "Edit_SuperPos_Renko_Max", "1.5");
        d->findChild<QComboBox*>(QStringLiteral("Combo_SuperPos_Renko_Break"))->setCurrentText(QStringLiteral("Off"));
        d->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    Action(QStringLiteral("DataSettings1"))->trigger();
    QStringList fromEditors;
    QStringList fromTyped;
    // One rule with three values (None, PriceRange, Renko) gives three cases.
    RunBoth({QStringLiteral("data:0:superpos=None|**PriceRange,1,2,1,@2,@2,@0.5,0,1,1,1"
                            "|**Renko,1,2,1,@1.5,@1.5,@0.5,0,0,0,1")},
            fromEditors, fromTyped);
    // Four lines are the header plus the 3 cases.
    ASSERT_EQ(fromEditors.size(), 4) << fromEditors.join('\n').toStdString();
    // The rows; the headers name the columns by the rules' aliases.
    EXPECT_EQ(fromEditors.mid(1).join('\n').toStdString(), fromTyped.mid(1).join('\n').toStdString());
    EXPECT_EQ(Profits(fromEditors).size(), 3) << fromEditors.join('\n').toStdString();
}

TEST_F(EditorRulesRun, ChartSettingsAndParameterRulesRunAsTheSameRulesTypedOnTheCommandLine)
{
    NewProject();
    // Fridays traded or left out.
    WhenModal<TRuleChartSettingsEditorForm>([&](TRuleChartSettingsEditorForm* d) {
        CheckBox(d, "CB_TimeFrame");
        CheckBox(d, "RB_TimeFrame_Customized");
        CheckBox(d, "CB_TradingDays");
        CheckBox(d, "CB_Day_Friday");
        d->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    Action(QStringLiteral("ChartSettings1"))->trigger();
    // The trading system's fast average over 5, 10 and 15 bars.
    WhenModal<TRuleIndicatorSystemSettingEditorForm>([&](TRuleIndicatorSystemSettingEditorForm* d) {
        TasParameterEditorModel& model = d->Model();
        // The editor must list exactly four parameters, with FastLength in row 0.
        ASSERT_TRUE(WaitFor([&] { return model.rowCount() == 4 && !d->IsReading(); }, 20000));
        using M = TasParameterEditorModel;
        ASSERT_EQ(model.Cell(0, M::ColName), QStringLiteral("FastLength"));
        model.setData(model.index(0, M::ColOn), Qt::Checked, Qt::CheckStateRole);
        model.SetCell(0, M::ColFrom, QStringLiteral("5"));
        model.SetCell(0, M::ColTo, QStringLiteral("15"));
        model.SetCell(0, M::ColInc, QStringLiteral("5"));
        d->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    Action(QStringLiteral("IndicatorParameters1"))->trigger();
    QStringList fromEditors;
    QStringList fromTyped;
    // 0..1/1 gives 0 and 1, and 5..15/5 gives 5, 10, 15. Two times three values give 6 cases.
    RunBoth({QStringLiteral("custom:9=0..1/1"), QStringLiteral("param:1:0=5..15/5")}, fromEditors, fromTyped);
    // Seven lines are the header plus the 6 cases.
    ASSERT_EQ(fromEditors.size(), 7) << fromEditors.join('\n').toStdString();
    // The rows; the headers name the columns by the rules' aliases.
    EXPECT_EQ(fromEditors.mid(1).join('\n').toStdString(), fromTyped.mid(1).join('\n').toStdString());
    EXPECT_EQ(Profits(fromEditors).size(), 6) << fromEditors.join('\n').toStdString();
}

TEST_F(EditorRulesRun, EditorsLeftWithCancelLeaveTheRulesAndTheProjectByteForByte)
{
    InitProject();
    OpenProject(QStringLiteral("P.opj"));
    Find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    // The window saves once before any editor opens, so the baseline is its own output and not the
    // CLI's.
    Action(QStringLiteral("Save1"))->trigger();
    // A failed read yields an empty array. The assertion below keeps that from passing as an
    // unchanged file.
    auto bytes = [this] {
        QFile file(Project());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    const int rulesBefore = form->CaptureSetup().ItemCount();
    using M = TasParameterEditorModel;
    // Each entry pairs how the editor is opened with the edits made before Cancel.
    const struct {
        const char* button; // the Add pop-up's entry, or "Edit ..." on the first rule
        std::function<void(TasRuleEditorDialog*)> change;
    } editors[] = {
        {"IndicatorParameters1",
         [](TasRuleEditorDialog* d) {
             // The static_cast relies on this entry opening the parameter editor.
             M& model = static_cast<TRuleIndicatorSystemSettingEditorForm*>(d)->Model();
             model.SetCell(0, M::ColFrom, QStringLiteral("7"));
             model.setData(model.index(2, M::ColOn), Qt::Checked, Qt::CheckStateRole);
         }},
        {"Button_Rules_Edit",
         [](TasRuleEditorDialog* d) {
             M& model = static_cast<TRuleIndicatorSystemSettingEditorForm*>(d)->Model();
             model.SetCell(0, M::ColTo, QStringLiteral("99"));
         }},
        {"IndicatorSystemSettings1",
         [](TasRuleEditorDialog* d) {
             CheckBox(d, "CB_Commission");
             CheckBox(d, "CB_Commission_FlatRate");
         }},
        {"DataSettings1",
         [](TasRuleEditorDialog* d) {
             CheckBox(d, "CB_BarType");
             CheckBox(d, "CB_BarType_Weekly");
         }},
        {"ChartSettings1",
         [](TasRuleEditorDialog* d) {
             CheckBox(d, "CB_TimeFrame");
             CheckBox(d, "RB_TimeFrame_Customized");
             CheckBox(d, "CB_TradingDays");
             CheckBox(d, "CB_Day_Friday");
         }},
    };
    // SCOPED_TRACE labels every failure inside the loop with the entry being tried.
    for (const auto& editor : editors) {
        SCOPED_TRACE(editor.button);
        bool shown = false;
        // shown records that the handler ran, so an editor that never opened does not pass
        // silently.
        WhenModal<TasRuleEditorDialog>([&](TasRuleEditorDialog* d) {
            shown = true;
            ASSERT_TRUE(WaitFor([&] { return !d->IsReading(); }, 20000));
            editor.change(d);
            d->findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
        });
        // Entries that start with "Button_" are push buttons that act on the selected rule. The
        // grid's first row is made current before clicking them. The other entries are actions.
        if (QString::fromLatin1(editor.button).startsWith(QLatin1String("Button_"))) {
            QTableView* grid = Find<QTableView>(QStringLiteral("Grid_OptimizationParameters"));
            grid->setCurrentIndex(grid->model()->index(0, 1));
            Find<QPushButton>(QLatin1String(editor.button))->click();
        } else {
            Action(QLatin1String(editor.button))->trigger();
        }
        EXPECT_TRUE(shown);
        // After Cancel the number of rules in the setup must be unchanged.
        EXPECT_EQ(form->CaptureSetup().ItemCount(), rulesBefore);
    }
    Action(QStringLiteral("Save1"))->trigger();
    // The second save must write the same bytes as the first.
    EXPECT_EQ(bytes(), before);
}

// Nodes that take a while over each case, so that a run has cases in
// flight when the window is closed.
class SlowWindowRun : public WindowRun {
protected:
    // Both nodes get a 400 ms delay per case, so with 15 cases a run is still busy when close is
    // tried.
    SlowWindowRun()
        : WindowRun({QStringLiteral("--case-delay-ms"), QStringLiteral("400")})
    {
    }
};

TEST_F(SlowWindowRun, ClosingDuringARunSuspendsItAndClosesOnceItHasSettled)
{
    InitProject();
    OpenProject(QStringLiteral("P.opj"));
    TasRunController& run = form->Session().Run();
    Find<QPushButton>(QStringLiteral("Button_Start"))->click();
    // The start goes on by itself; the run controls follow its state.
    ASSERT_TRUE(WaitFor([&] { return run.IsRunning() && ProgressTotal() > 0 && run.HasStepsInFlight(); }, 20000))
        << form->Session().Log().Lines().join('\n').toStdString();
    EXPECT_EQ(Find<QPushButton>(QStringLiteral("Button_Start"))->text(), "Abort");
    EXPECT_EQ(Find<QPushButton>(QStringLiteral("Button_Resume"))->text(), "Suspend");

    // Yes to "Optimization in progress. Continue?" and to saving.
    EXPECT_FALSE(form->close()) << "cases are still in flight";
    ASSERT_FALSE(dialog.Questions().isEmpty());
    EXPECT_EQ(dialog.Questions().first().Text, "Optimization in progress. Continue?");
    EXPECT_TRUE(form->isVisible());
    // After close is refused, the run is suspended and the button offers Resume.
    EXPECT_TRUE(run.IsSuspended());
    EXPECT_EQ(Find<QPushButton>(QStringLiteral("Button_Resume"))->text(), "Resume");
    // The window hides by itself once the suspended run has settled.
    ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }, 20000));
    EXPECT_FALSE(run.HasStepsInFlight());
    QStringList texts;
    for (const auto& question : dialog.Questions())
        texts << question.Text;
    // The in-progress question is asked only once, even though the window later closes.
    EXPECT_EQ(texts.count("Optimization in progress. Continue?"), 1) << texts.join(" | ").toStdString();

    // Saved suspended with the cases it finished: the run resumes there.
    windows.reset();
    form.reset();
    const QString shown = CliShow();
    // "uspended" matches either capitalization of the saved run's state.
    EXPECT_TRUE(shown.contains("uspended")) << shown.toStdString();
    const qint64 stored = CliCount();
    EXPECT_GT(stored, 0) << shown.toStdString();
    // Some, but not all, of the 15 cases were stored before the run was suspended.
    EXPECT_LT(stored, 15);
}

} // namespace

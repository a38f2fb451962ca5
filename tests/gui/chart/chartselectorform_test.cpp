/*
 * Tests the chart and indicator selector form against a real node process, a node that stays
 * silent on one request, and an in-memory fake node. Each test starts the selector's coroutine
 * (AskQuorvanta or ShowSelector) through Begin, finds its controls by object name, and drives them
 * like a user. It waits on the ListsRead signal and on IsReading between steps, and at the end
 * checks the lists shown, the chosen texts and the questions the scripted dialog recorded.
 * Screenshots are saved at the states worth seeing.
 */
#include "gui/chart/chartindicatorselectorform.h"
#include "host/quorvantaconnector.h"
#include "tests/e2e/processes.h"
#include "tests/gui/support/fakechartnode.h"
#include "tests/gui/support/modal.h"
#include "tests/gui/support/silentnode.h"
#include "tests/gui/support/printers.h"
#include "tests/support/screenshots.h"
#include "tests/support/testsupport.h"
#include "ui/scriptedmessagedialog.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Collects the row texts from top to bottom; an empty list gives an empty QStringList.
QStringList items(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.append(list.item(row)->text());
    return texts;
}

// The selector's controls, looked up by name as a user of the window would
// find them.
struct Controls {
    // findChild gives nullptr when no child of that type carries the name, so a renamed widget
    // leaves its pointer null rather than failing here.
    explicit Controls(TChartIndicatorSelectorForm& form)
        : Charts(form.findChild<QListWidget*>("LB_Charts"))
        , Indicators(form.findChild<QListWidget*>("LB_Indicators"))
        , Chart(form.findChild<QLineEdit*>("Edit_Chart"))
        , System(form.findChild<QLineEdit*>("Edit_Indicator"))
        , SystemsOnly(form.findChild<QRadioButton*>("RB_ShowSystemsOnly"))
        , AllIndicators(form.findChild<QRadioButton*>("RB_ShowAllIndicators"))
        , OK(form.findChild<QPushButton*>("BB_OK"))
        , Cancel(form.findChild<QPushButton*>("BB_Cancel"))
    {
    }
    // True only when all eight lookups found their widget; tests check it before touching the
    // pointers.
    bool Complete() const { return Charts && Indicators && Chart && System && SystemsOnly && AllIndicators && OK && Cancel; }

    QListWidget* Charts;
    QListWidget* Indicators;
    QLineEdit* Chart;
    QLineEdit* System;
    QRadioButton* SystemsOnly;
    QRadioButton* AllIndicators;
    QPushButton* OK;
    QPushButton* Cancel;
};

// A task of the selector run to its end in the background: Done tells when
// the result has come. Results arriving after the test are dropped.
template <typename T>
std::shared_ptr<std::optional<T>> Begin(QCoro::Task<T> task)
{
    // The optional lives on the heap and the callback holds a copy of the shared_ptr, so a late
    // result still has a place to land after the caller's copy is gone. For AskQuorvanta, T is
    // itself an optional, so the outer one says the task ended and the inner one says whether a
    // choice was made.
    auto result = std::make_shared<std::optional<T>>();
    QCoro::connect(std::move(task), qApp, [result](T value) { *result = std::move(value); });
    return result;
}

template <typename T>
bool Done(const std::shared_ptr<std::optional<T>>& result, int timeoutMs = 20000)
{
    // True once the callback has stored a value within timeoutMs, as WaitUntil reports; false
    // means the task had not ended by then.
    return WaitUntil([&result] { return result->has_value(); }, timeoutMs);
}

// Waits until the read a click started has ended.
bool ReadEnded(const TChartIndicatorSelectorForm& form)
{
    // Returns at once when no read is running, so calling it after a step that started no read is
    // harmless.
    return WaitUntil([&form] { return !form.IsReading(); }, 20000);
}

// The selector against a real node on 127.0.0.1 holding the charts of
// selector.workspace.
class SelectorOnNode : public ::testing::Test {
protected:
    // Members are built in declaration order, so Node, Connector and Dialog exist before Form is
    // made from them, and Form is destroyed first.
    SelectorOnNode()
        : Node({"--workspace", pmtest::sourceDir() + "/tests/gui/chart/selector.workspace"})
        , Connector(TasHostTimeouts{200, 2000, 2000})
    {
        TasLocalNodeAccess access;
        access.Connector = &Connector;
        // The port is read through a lambda each time it is asked for, not copied here, so it
        // reflects the process once it has started.
        access.TcpPort = [this] { return Node.Port(); };
        access.Dialog = &Dialog;
        Form = std::make_unique<TChartIndicatorSelectorForm>(access);
    }

    e2e::NodeProcess Node;
    TasQuorvantaConnector Connector;
    TasScriptedMessageDialog Dialog;
    std::unique_ptr<TChartIndicatorSelectorForm> Form;
};

TEST_F(SelectorOnNode, ListsTheChartsAndOnlyTheSystemsUntilAllIndicatorsAreAsked)
{
    ASSERT_TRUE(Node.Started()) << Node.Log().toStdString();
    QSignalSpy listsRead(Form.get(), &TChartIndicatorSelectorForm::ListsRead);
    const auto asked = Begin(Form->AskQuorvanta(nullptr, QString(), QString()));
    // The lists are only filled after the first read, so no control is looked at before this
    // signal.
    ASSERT_TRUE(listsRead.wait(20000));
    Controls c(*Form);
    ASSERT_TRUE(c.Complete());
    // The testers watch the list models for the rest of the test and fail it if a model breaks its
    // row rules while the lists are refilled.
    QAbstractItemModelTester chartsTester(c.Charts->model());
    QAbstractItemModelTester indicatorsTester(c.Indicators->model());
    const QStringList chartsShown = items(*c.Charts);
    EXPECT_TRUE(c.SystemsOnly->isChecked());
    // Choosing a chart fills Edit_Chart at once and starts a read of its indicators, which
    // ReadEnded then waits out.
    c.Charts->setCurrentRow(int(chartsShown.indexOf("Mixed Systems")));
    EXPECT_EQ(c.Chart->text(), "Mixed Systems");
    ASSERT_TRUE(ReadEnded(*Form));
    const QStringList systemsOnly = items(*c.Indicators);
    c.AllIndicators->click();
    ASSERT_TRUE(ReadEnded(*Form));
    const QStringList allIndicators = items(*c.Indicators);
    // Row 3 of the full list of four is RSI Reversal, so the edit shows "[3] RSI Reversal": the
    // number is the place in the full list.
    c.Indicators->setCurrentRow(3);
    const QString systemChosen = c.System->text();
    pmtest::saveScreenshot(Form.get(), "chart_selector_all_indicators");
    c.SystemsOnly->click();
    ASSERT_TRUE(ReadEnded(*Form));
    // Row 0 of the systems-only list is MA Cross, which stands at place 1 of the full list, hence
    // "[1] MA Cross" below.
    c.Indicators->setCurrentRow(0);
    pmtest::saveScreenshot(Form.get(), "chart_selector_systems_only");
    c.OK->click();
    ASSERT_TRUE(Done(asked));

    // The lists were copied while the form showed them; they are compared only after OK has ended
    // the task.
    EXPECT_EQ(chartsShown, (QStringList{"Mixed Systems", "Breakout Only"}));
    EXPECT_EQ(systemsOnly, (QStringList{"MA Cross", "RSI Reversal"}));
    EXPECT_EQ(allIndicators, (QStringList{"Moving Average", "MA Cross", "Slow Average", "RSI Reversal"}));
    EXPECT_EQ(systemChosen, "[3] RSI Reversal");
    ASSERT_TRUE(asked->value().has_value());
    EXPECT_EQ(asked->value()->Chart, "Mixed Systems");
    EXPECT_EQ(asked->value()->System, "[1] MA Cross");
    EXPECT_EQ(Form->ChosenSystem(), "[1] MA Cross");
    EXPECT_FALSE(Form->isVisible());
    // A chart that is open raises no question.
    EXPECT_TRUE(Dialog.Questions().isEmpty());
}

TEST_F(SelectorOnNode, AnotherChartTakesOnlyASystemOfItsOwnAndOKWaitsForOne)
{
    ASSERT_TRUE(Node.Started()) << Node.Log().toStdString();
    QSignalSpy listsRead(Form.get(), &TChartIndicatorSelectorForm::ListsRead);
    // Both texts are given beforehand, so the form starts with that chart and system chosen and OK
    // enabled.
    const auto asked = Begin(Form->AskQuorvanta(nullptr, QStringLiteral("Mixed Systems"), QStringLiteral("[1] MA Cross")));
    ASSERT_TRUE(listsRead.wait(20000));
    Controls c(*Form);
    ASSERT_TRUE(ReadEnded(*Form));
    EXPECT_EQ(c.System->text(), "[1] MA Cross");
    EXPECT_TRUE(c.OK->isEnabled());

    const QStringList charts = items(*c.Charts);
    // The only system of the other chart replaces one it does not hold.
    c.Charts->setCurrentRow(int(charts.indexOf("Breakout Only")));
    ASSERT_TRUE(ReadEnded(*Form));
    EXPECT_EQ(c.System->text(), "[0] Channel Breakout");
    EXPECT_TRUE(c.OK->isEnabled());
    // Back on a chart of two systems, neither of them chosen yet.
    c.Charts->setCurrentRow(int(charts.indexOf("Mixed Systems")));
    ASSERT_TRUE(ReadEnded(*Form));
    // The text is streamed on failure to show what was left in the edit.
    EXPECT_TRUE(c.System->text().isEmpty()) << c.System->text().toStdString();
    EXPECT_FALSE(c.OK->isEnabled());
    // Row 1 of the systems-only list is RSI Reversal, place 3 of the full list.
    c.Indicators->setCurrentRow(1);
    EXPECT_EQ(c.System->text(), "[3] RSI Reversal");
    ASSERT_TRUE(c.OK->isEnabled());
    c.OK->click();
    ASSERT_TRUE(Done(asked));
    ASSERT_TRUE(asked->value().has_value());
    EXPECT_EQ(asked->value()->Chart, "Mixed Systems");
    EXPECT_EQ(asked->value()->System, "[3] RSI Reversal");
}

TEST_F(SelectorOnNode, OpensATypedChartThatIsNotOpenAndShowsItChosen)
{
    ASSERT_TRUE(Node.Started()) << Node.Log().toStdString();
    // The scripted answer must be set before the question is asked, as the form asks it while
    // opening.
    Dialog.Answer(MessageResult::Yes);
    QSignalSpy listsRead(Form.get(), &TChartIndicatorSelectorForm::ListsRead);
    // The spaces around the chart name are dropped before the name is looked up and shown.
    const auto asked = Begin(Form->AskQuorvanta(nullptr, QStringLiteral(" Closed Cross "), QStringLiteral("[0] MA Cross")));
    ASSERT_TRUE(listsRead.wait(20000));
    Controls c(*Form);
    EXPECT_TRUE(items(*c.Charts).contains("Closed Cross"));
    EXPECT_EQ(items(*c.Indicators), QStringList{"MA Cross"});
    EXPECT_EQ(c.Chart->text(), "Closed Cross");
    EXPECT_EQ(c.Charts->currentItem() ? c.Charts->currentItem()->text() : QString(), "Closed Cross");
    EXPECT_EQ(c.Indicators->currentRow(), 0);
    pmtest::saveScreenshot(Form.get(), "chart_selector_opened_chart");
    c.Cancel->click();
    ASSERT_TRUE(Done(asked));

    // Exactly one question: the open-chart question, and nothing after the chart was opened.
    ASSERT_EQ(Dialog.Questions().size(), 1);
    EXPECT_EQ(Dialog.Questions().first().Text, "Chart not opened yet. YES to open. NO to ignore. CANCEL to abort.");
    // Cancel gives no choice: the caller keeps its texts.
    EXPECT_FALSE(asked->value().has_value());
}

// The node does not answer the chart list for a while: the program goes on
// meanwhile, a second ask does nothing, and Cancel closes the selector at
// once, the read ending unseen.
TEST(SelectorOnASlowNode, StaysLiveWhileItReadsAndClosesAtOnce)
{
    // The node holds back its answer to the named request, so the form stays in its reading state.
    SilentNode silent("APPGETWINDOWLIST", 3000);
    ASSERT_TRUE(silent.Node.Started()) << silent.Node.Log().toStdString();
    TChartIndicatorSelectorForm form(silent.Access);

    int ticks = 0;
    // The timer counts ticks to prove the event loop keeps running while the read waits.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&ticks] { ++ticks; });
    timer.start();
    const auto shown = Begin(form.ShowSelector(nullptr));
    ASSERT_TRUE(WaitUntil([&form] { return form.isVisible() && form.IsReading(); }));
    EXPECT_EQ(form.findChild<QLabel*>("Label_Status")->text(), "Reading the charts of Quorvanta ...");
    const int ticksBefore = ticks;
    EXPECT_TRUE(WaitUntil([&] { return ticks >= ticksBefore + 10; })) << "the timer keeps ticking";
    EXPECT_TRUE(form.IsReading());
    // A second showing while the first is still up ends with false and changes nothing of the
    // first.
    const auto again = Begin(form.ShowSelector(nullptr));
    ASSERT_TRUE(Done(again, 1000)) << "a second showing while one is up ends at once";
    EXPECT_FALSE(again->value());

    Controls c(form);
    // While reading, the list, OK and the mode buttons are disabled; Cancel stays usable.
    EXPECT_FALSE(c.Charts->isEnabled());
    EXPECT_FALSE(c.OK->isEnabled());
    EXPECT_FALSE(c.AllIndicators->isEnabled());
    pmtest::saveScreenshot(&form, "chart_selector_reading");
    c.Cancel->click();
    ASSERT_TRUE(Done(shown, 1000));
    EXPECT_FALSE(shown->value());
    EXPECT_FALSE(form.isVisible());
    // Cancel does not wait for the read: the form is hidden and the task has ended while IsReading
    // is still true.
    EXPECT_TRUE(form.IsReading()) << "the read still waits for the node";

    // The read ends by its time-out; the cursor is the user's again.
    ASSERT_TRUE(ReadEnded(form));
    // The override cursor set for the read is taken back when the read ends, even with the form
    // hidden.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(silent.Dialog.Questions().isEmpty());
}

TEST(SelectorOnASlowNode, DeletedWhileItReadsIsLeftAlone)
{
    SilentNode silent("CHARTINDICATORCOUNT", 1500);
    ASSERT_TRUE(silent.Node.Started()) << silent.Node.Log().toStdString();
    auto form = std::make_unique<TChartIndicatorSelectorForm>(silent.Access);
    // Giving a chart beforehand makes the form go on to read its indicator count, the request this
    // node holds back.
    form->SetSelectorChart("Mixed Systems");
    const auto shown = Begin(form->ShowSelector(nullptr));
    ASSERT_TRUE(WaitUntil([&form] {
        return form->isVisible() && form->IsReading()
            && form->findChild<QLabel*>("Label_Status")->text() == "Reading the indicators of the chart ...";
    }));
    // The form is destroyed mid-read; the read must not touch it when it ends.
    form.reset();

    // The count's time-out passes with nothing left to show it in.
    bool later = false;
    // 2500 ms lies past the node's 1500, so the held-back answer and its time-out both fall inside
    // the wait.
    QTimer::singleShot(2500, qApp, [&later] { later = true; });
    EXPECT_TRUE(WaitUntil([&later] { return later; }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(silent.Dialog.Questions().isEmpty());
}

// The selector over a node in memory, for what a real node will not do.
class SelectorOnFakeNode : public ::testing::Test {
protected:
    SelectorOnFakeNode()
    {
        TasLocalNodeAccess access;
        access.Connector = &Connector;
        // A fixed port number; the fake connector answers from Node.
        access.TcpPort = [] { return 9123; };
        access.Dialog = &Dialog;
        Form = std::make_unique<TChartIndicatorSelectorForm>(access);
    }

    FakeChartNode Node;
    // Declared after Node so that Node is built before the connector that takes it.
    FakeChartConnector Connector{Node};
    TasScriptedMessageDialog Dialog;
    std::unique_ptr<TChartIndicatorSelectorForm> Form;
};

TEST_F(SelectorOnFakeNode, IsNotShownWhenQuorvantaDoesNotRun)
{
    // A node that does not run makes the form report it instead of showing.
    Node.Running = false;
    // Shown by mistake, the selector would close itself after a while.
    QTimer::singleShot(5000, Form.get(), [this] { Form->reject(); });

    const auto asked = Begin(Form->AskQuorvanta(nullptr, QString(), QStringLiteral("[1] Kept")));
    ASSERT_TRUE(Done(asked));
    // The outer optional is set, as the task ended; the inner one is empty: nothing chosen.
    EXPECT_FALSE(asked->value().has_value());
    ASSERT_EQ(Dialog.Questions().size(), 1);
    EXPECT_EQ(Dialog.Questions().first().Text, "Quorvanta not running");
    EXPECT_EQ(Dialog.Questions().first().Type, MessageType::Information);
    EXPECT_EQ(Dialog.Questions().first().Buttons, MessageButton::Cancel);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(SelectorOnFakeNode, ShowsWhatWasReadWhenTheNodeStopsAnswering)
{
    Node.Charts = {"A", "B"};
    // The flags mark which entries are systems: two of the three here.
    Node.Indicators.insert("A", {{"Moving Average", false, false}, {"MA Cross", true, false},
                                 {"RSI Reversal", true, false}});
    TChartIndicatorSelectorForm& form = *Form;
    form.SetSelectorChart("A");

    QSignalSpy listsRead(&form, &TChartIndicatorSelectorForm::ListsRead);
    const auto shownTask = Begin(form.ShowSelector(nullptr));
    ASSERT_TRUE(listsRead.wait(20000));
    Controls c(form);
    // The count and two names arrive; then the node falls silent.
    Node.BreakAfter = Node.Answered + 3;
    c.AllIndicators->click();
    ASSERT_TRUE(ReadEnded(form));
    const QStringList shown = items(*c.Indicators);
    const QString status = form.findChild<QLabel*>("Label_Status")->text();
    EXPECT_TRUE(c.Indicators->isEnabled());
    // The chart holds two systems and none was chosen: OK waits for one.
    EXPECT_FALSE(c.OK->isEnabled());
    c.Indicators->setCurrentRow(1);
    EXPECT_TRUE(c.OK->isEnabled());
    pmtest::saveScreenshot(&form, "chart_selector_node_silent");
    c.Cancel->click();
    ASSERT_TRUE(Done(shownTask));
    EXPECT_FALSE(shownTask->value());
    // Only the two names read in full are listed; the failed third is not shown.
    EXPECT_EQ(shown, (QStringList{"Moving Average", "MA Cross"}));
    // The read keeps a place for the failed entry, marked as an error, so the full list keeps its
    // length of three.
    EXPECT_EQ(form.Indicators().FullNames(), (QStringList{"Moving Average", "MA Cross", "***ERROR***"}));
    // The status label tells the user that the read failed.
    EXPECT_FALSE(status.isEmpty());
    EXPECT_TRUE(Dialog.Questions().isEmpty());
}

} // namespace

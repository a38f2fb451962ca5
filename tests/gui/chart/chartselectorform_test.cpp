#include "gui/chart/chartindicatorselectorform.h"
#include "host/quorvantaconnector.h"
#include "tests/e2e/processes.h"
#include "tests/gui/support/fakechartnode.h"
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
#include <QTimer>

#include <gtest/gtest.h>

namespace {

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

// Runs act inside the selector's modal loop once both lists are read; a
// selector still open after the bound is closed with Cancel.
void WhenListsRead(TChartIndicatorSelectorForm& form, std::function<void(Controls&)> act)
{
    QObject::connect(
        &form, &TChartIndicatorSelectorForm::ListsRead, &form,
        [&form, act] {
            Controls controls(form);
            act(controls);
        },
        Qt::SingleShotConnection);
    QTimer::singleShot(20000, &form, [&form] { form.reject(); });
}

// The selector against a real node on 127.0.0.1 holding the charts of
// selector.workspace.
class SelectorOnNode : public ::testing::Test {
protected:
    SelectorOnNode()
        : Node({"--workspace", pmtest::sourceDir() + "/tests/gui/chart/selector.workspace"})
        , Connector(TasHostTimeouts{200, 2000, 2000})
    {
        TasLocalNodeAccess access;
        access.Connector = &Connector;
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
    QStringList chartsShown;
    QStringList systemsOnly;
    QStringList allIndicators;
    QString systemChosen;
    WhenListsRead(*Form, [&](Controls& c) {
        ASSERT_TRUE(c.Complete());
        QAbstractItemModelTester chartsTester(c.Charts->model());
        QAbstractItemModelTester indicatorsTester(c.Indicators->model());
        chartsShown = items(*c.Charts);
        EXPECT_TRUE(c.SystemsOnly->isChecked());
        c.Charts->setCurrentRow(int(chartsShown.indexOf("Mixed Systems")));
        EXPECT_EQ(c.Chart->text(), "Mixed Systems");
        systemsOnly = items(*c.Indicators);
        c.AllIndicators->click();
        allIndicators = items(*c.Indicators);
        c.Indicators->setCurrentRow(3);
        systemChosen = c.System->text();
        pmtest::saveScreenshot(Form.get(), "chart_selector_all_indicators");
        c.SystemsOnly->click();
        c.Indicators->setCurrentRow(0);
        pmtest::saveScreenshot(Form.get(), "chart_selector_systems_only");
        c.OK->click();
    });
    QString chart;
    QString system;
    ASSERT_TRUE(Form->AskQuorvanta(nullptr, chart, system));

    EXPECT_EQ(chartsShown, (QStringList{"Mixed Systems", "Breakout Only"}));
    EXPECT_EQ(systemsOnly, (QStringList{"MA Cross", "RSI Reversal"}));
    EXPECT_EQ(allIndicators, (QStringList{"Moving Average", "MA Cross", "Slow Average", "RSI Reversal"}));
    EXPECT_EQ(systemChosen, "[3] RSI Reversal");
    EXPECT_EQ(chart, "Mixed Systems");
    EXPECT_EQ(system, "[1] MA Cross");
    EXPECT_EQ(Form->ChosenSystem(), "[1] MA Cross");
    EXPECT_TRUE(Dialog.Questions().isEmpty());
}

TEST_F(SelectorOnNode, OpensATypedChartThatIsNotOpenAndShowsItChosen)
{
    ASSERT_TRUE(Node.Started()) << Node.Log().toStdString();
    Dialog.Answer(MessageResult::Yes);
    QStringList chartsShown;
    QStringList indicatorsShown;
    QString chartEdit;
    WhenListsRead(*Form, [&](Controls& c) {
        chartsShown = items(*c.Charts);
        indicatorsShown = items(*c.Indicators);
        chartEdit = c.Chart->text();
        EXPECT_EQ(c.Charts->currentItem() ? c.Charts->currentItem()->text() : QString(), "Closed Cross");
        EXPECT_EQ(c.Indicators->currentRow(), 0);
        pmtest::saveScreenshot(Form.get(), "chart_selector_opened_chart");
        c.Cancel->click();
    });
    QString chart = QStringLiteral(" Closed Cross ");
    QString system = QStringLiteral("[0] MA Cross");
    EXPECT_FALSE(Form->AskQuorvanta(nullptr, chart, system));

    ASSERT_EQ(Dialog.Questions().size(), 1);
    EXPECT_EQ(Dialog.Questions().first().Text, "Chart not opened yet. YES to open. NO to ignore. CANCEL to abort.");
    EXPECT_TRUE(chartsShown.contains("Closed Cross"));
    EXPECT_EQ(indicatorsShown, QStringList{"MA Cross"});
    EXPECT_EQ(chartEdit, "Closed Cross");
    // Cancel leaves the caller's texts as they were.
    EXPECT_EQ(chart, " Closed Cross ");
    EXPECT_EQ(system, "[0] MA Cross");
}

// The selector over a node in memory, for what a real node will not do.
class SelectorOnFakeNode : public ::testing::Test {
protected:
    SelectorOnFakeNode()
    {
        TasLocalNodeAccess access;
        access.Connector = &Connector;
        access.TcpPort = [] { return 9123; };
        access.Dialog = &Dialog;
        Form = std::make_unique<TChartIndicatorSelectorForm>(access);
    }

    FakeChartNode Node;
    FakeChartConnector Connector{Node};
    TasScriptedMessageDialog Dialog;
    std::unique_ptr<TChartIndicatorSelectorForm> Form;
};

TEST_F(SelectorOnFakeNode, IsNotShownWhenQuorvantaDoesNotRun)
{
    Node.Running = false;
    // Shown by mistake, the selector would close itself after a while.
    QTimer::singleShot(5000, Form.get(), [this] { Form->reject(); });

    QString chart;
    QString system = QStringLiteral("[1] Kept");
    EXPECT_FALSE(Form->AskQuorvanta(nullptr, chart, system));
    ASSERT_EQ(Dialog.Questions().size(), 1);
    EXPECT_EQ(Dialog.Questions().first().Text, "Quorvanta not running");
    EXPECT_EQ(Dialog.Questions().first().Type, MessageType::Information);
    EXPECT_EQ(Dialog.Questions().first().Buttons, MessageButton::Cancel);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(system, "[1] Kept");
}

TEST_F(SelectorOnFakeNode, ShowsWhatWasReadWhenTheNodeStopsAnswering)
{
    Node.Charts = {"A", "B"};
    Node.Indicators.insert("A", {{"Moving Average", false, false}, {"MA Cross", true, false},
                                 {"RSI Reversal", true, false}});
    TChartIndicatorSelectorForm& form = *Form;
    form.SetSelectorChart("A");

    QString status;
    QStringList shown;
    WhenListsRead(form, [&](Controls& c) {
        // The count and two names arrive; then the node falls silent.
        Node.BreakAfter = Node.Answered + 3;
        c.AllIndicators->click();
        shown = items(*c.Indicators);
        status = form.findChild<QLabel*>("Label_Status")->text();
        EXPECT_TRUE(c.Indicators->isEnabled());
        EXPECT_TRUE(c.OK->isEnabled());
        pmtest::saveScreenshot(&form, "chart_selector_node_silent");
        c.Cancel->click();
    });
    EXPECT_FALSE(form.ShowSelector(nullptr));
    EXPECT_EQ(shown, (QStringList{"Moving Average", "MA Cross"}));
    EXPECT_EQ(form.Indicators().FullNames(), (QStringList{"Moving Average", "MA Cross", "***ERROR***"}));
    EXPECT_FALSE(status.isEmpty());
    EXPECT_TRUE(Dialog.Questions().isEmpty());
}

} // namespace

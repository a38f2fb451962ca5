#include "editors/textlist.h"
#include "gui/editors/indicatoreditordialog.h"
#include "gui/editors/rulechartsettingseditorform.h"
#include "gui/editors/ruledatasettingseditorform.h"
#include "gui/editors/ruleeditors.h"
#include "gui/editors/ruleindicatorsystemparamseditorform.h"
#include "gui/editors/ruleindicatorsystemsettingeditorform.h"
#include "gui/editors/textlisteditor.h"
#include "gui/main/rulesgridmodel.h"
#include "host/hostmessages.h"
#include "host/quorvantaconnector.h"
#include "tests/e2e/processes.h"
#include "tests/gui/support/modal.h"
#include "tests/support/screenshots.h"
#include "tests/support/testsupport.h"
#include "threads/asyncwait.h"
#include "ui/scriptedmessagedialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Formats values with the C locale, so decimal points stay dots whatever the machine's locale.
const TasValueFormat C{QLocale::c()};
using Kind = TasRuleEditors::Kind;

template <typename T>
T* child(QWidget& parent, const char* name)
{
    // EXPECT_NE only records a failure, so a missing child gives null back and the test goes on;
    // the helpers below skip a null child.
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void check(QWidget& dialog, const char* name, bool on = true)
{
    if (auto* box = child<QAbstractButton>(dialog, name))
        box->setChecked(on);
}

void type(QWidget& dialog, const char* name, const QString& text)
{
    if (auto* edit = child<QLineEdit>(dialog, name))
        edit->setText(text);
}

void clickOK(QWidget& dialog)
{
    if (auto* ok = child<QPushButton>(dialog, "Button_OK"))
        ok->click();
}

// Signatures in grid order, to compare which rules exist without comparing every field.
QStringList signatures(const QVector<TOptimizationSetupItem>& rules)
{
    QStringList names;
    for (const TOptimizationSetupItem& rule : rules)
        names.append(rule.Signature());
    return names;
}

// The editors against a real node on 127.0.0.1 holding "Editor Chart"
// (three data series; indicator 1 "MA Cross" is the Setup tab's system),
// with a rules grid of their own.
class EditorsOnNode : public ::testing::Test {
protected:
    // nodeArguments come after the workspace, which lets a subclass start the node with extra
    // switches.
    explicit EditorsOnNode(QStringList nodeArguments = {})
        : Node(QStringList{"--workspace", pmtest::sourceDir() + "/tests/gui/editors/editors.workspace"}
               + nodeArguments)
        , Connector(TasHostTimeouts{200, 2000, 2000})
        , Grid(C)
    {
        TasRuleEditorContext context;
        context.Node.Connector = &Connector;
        // Port stays -1 until a test sets it, so the editors use the node's own port unless
        // redirected.
        context.Node.TcpPort = [this] { return Port >= 0 ? Port : Node.Port(); };
        context.Node.Dialog = &Dialog;
        context.Format = C;
        // The chart name comes with spaces around it; the data settings test expects "Editor
        // Chart" on its label, so the editor shows it trimmed.
        context.Chart = [] { return QString(" Editor Chart "); };
        context.System = [this] { return System; };
        context.Rules = [this] { return Grid.Rules(); };
        context.RuleAt = [this](int row) { return Grid.RuleAt(row); };
        context.PutRule = [this](const TOptimizationSetupItem& rule) { Grid.PutRule(rule); };
        // The last argument gives the folder the list editor offers for symbol files, which is the
        // temporary directory.
        Editors = std::make_unique<TasRuleEditors>(context, Dialog, [this] { return Files.path(); });
    }

    // Every test needs the running node, and the node's log is printed when it failed to start.
    void SetUp() override { ASSERT_TRUE(Node.Started()) << Node.Log().toStdString(); }

    // Opens an editor, lets act drive it while it shows (the node's first
    // answers read), and gives the editor's result; an editor act leaves
    // open is cancelled.
    int Run(Kind kind, const QString& itemId, int row, const std::function<void(TasRuleEditorDialog&)>& act)
    {
        // The callback is registered before Open because Open blocks in the editor's modal loop
        // until the editor closes. Before act runs, the callback waits, with a limit of 20000, for
        // the editor to stop reading from the node.
        WhenModalShows<TasRuleEditorDialog>([act](TasRuleEditorDialog& dialog) {
            EXPECT_TRUE(WaitUntil([&dialog] { return !dialog.IsReading(); }, 20000));
            act(dialog);
            // Rejecting whatever act left open makes Open return QDialog::Rejected, and it keeps
            // one editor from blocking the next.
            if (dialog.isVisible())
                dialog.reject();
        });
        return Editors->Open(nullptr, kind, itemId, row);
    }

    // The last question, and that the editor stayed open with the focus on
    // the field named.
    void ExpectRefused(TasRuleEditorDialog& dialog, const QString& message, const QString& field)
    {
        SCOPED_TRACE(message.toStdString());
        clickOK(dialog);
        // ASSERT stops here when no question was asked, because last() needs a non-empty list.
        ASSERT_FALSE(Dialog.Questions().isEmpty());
        const TasScriptedMessageDialog::Question& asked = Dialog.Questions().last();
        EXPECT_EQ(asked.Text, message);
        EXPECT_EQ(asked.Type, MessageType::Information);
        EXPECT_EQ(asked.Buttons, MessageButton::Retry);
        // A refusal means the editor is still visible, the message was an Information with a Retry
        // button, and the focus moved to the field to correct.
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_NE(dialog.focusWidget(), nullptr);
        EXPECT_EQ(dialog.focusWidget()->objectName(), field);
    }

    e2e::NodeProcess Node;
    TasQuorvantaConnector Connector;
    TasScriptedMessageDialog Dialog;
    TasRulesGridModel Grid;
    // The context reads this on each opening; tests change it to point the editors at a system
    // that is not on the chart.
    QString System = "[1] MA Cross";
    QTemporaryDir Files;
    // -1 means the node's port; a test sets a closed port here to make the node unreachable.
    int Port = -1;
    std::unique_ptr<TasRuleEditors> Editors;
};

TEST_F(EditorsOnNode, DataSettingsOnAnOtherSeriesWriteBarTypesAndKeepOnesSwitchedOff)
{
    // Series 2 with no row, so OK adds new rules rather than changing one.
    const int result = Run(Kind::DataSettings, "2", -1, [](TasRuleEditorDialog& d) {
        // The marker shows series 2 as "[2] Other Data" in red, and the series combo offers all
        // three series of the chart.
        QLabel* marker = d.Header()->Marker();
        EXPECT_EQ(marker->text(), "[2] Other Data");
        EXPECT_EQ(marker->palette().color(QPalette::WindowText), QColor(Qt::red));
        QComboBox* series = d.Header()->Combo();
        EXPECT_EQ(series->count(), 3);
        EXPECT_EQ(series->currentText(), "SYN3");
        EXPECT_EQ(child<QLabel>(d, "Label_ChartName")->text(), "Editor Chart");
        // Tick stays disabled until the bar type group is switched on. Switching Tick on enables
        // its own fields but not the Daily ones.
        EXPECT_FALSE(child<QCheckBox>(d, "CB_BarType_Tick")->isEnabled());
        check(d, "CB_BarType");
        check(d, "CB_BarType_Tick");
        check(d, "CB_BarType_Minute");
        EXPECT_TRUE(child<QLineEdit>(d, "Edit_BarType_Tick_Min")->isEnabled());
        EXPECT_FALSE(child<QLineEdit>(d, "Edit_BarType_Daily_Min")->isEnabled());
        check(d, "CB_SuperPosition");
        check(d, "CB_SuperPos_PriceRange");
        child<QComboBox>(d, "Combo_SuperPos_PriceRange_Break")->setCurrentText("On/Off");
        auto* tabs = child<QTabWidget>(d, "PageControl");
        tabs->setCurrentIndex(1);
        pmtest::saveScreenshot(&d, "editor_data_settings_bartype");
        tabs->setCurrentIndex(2);
        pmtest::saveScreenshot(&d, "editor_data_settings_superposition");
        clickOK(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    QVector<TOptimizationSetupItem> rules = Grid.Rules();
    // One rule for each group switched on, each holding its choices as "**" entries in OpList.
    ASSERT_EQ(signatures(rules), (QStringList{"D2_BarType", "D2_SuperPosition"}));
    EXPECT_EQ(rules[0].OpList, (QStringList{"**BarTypeTick,1,1,0,5,1000,5", "**BarTypeMin,1,1,0,1,60,1"}));
    EXPECT_EQ(rules[1].OpList, QStringList{"**PriceRange,1,2,1,@0.5,@2,@0.5,0,0,1,1"});

    // "Edit ..." on the bar type row: Tick switched off stays as an entry.
    Run(Kind::DataSettings, "2", 0, [](TasRuleEditorDialog& d) {
        // Opened on row 0, the editor loads that rule, so the Tick box and the break choice saved
        // before come back.
        EXPECT_TRUE(child<QCheckBox>(d, "CB_BarType_Tick")->isChecked());
        EXPECT_EQ(child<QComboBox>(d, "Combo_SuperPos_PriceRange_Break")->currentText(), "On/Off");
        check(d, "CB_BarType_Tick", false);
        clickOK(d);
    });
    rules = Grid.Rules();
    ASSERT_EQ(rules.size(), 2);
    // Only the Tick entry's first field goes from 1 to 0; the Minute entry is unchanged.
    EXPECT_EQ(rules[0].OpList, (QStringList{"**BarTypeTick,0,1,0,5,1000,5", "**BarTypeMin,1,1,0,1,60,1"}));

    // Choosing the primary series shows its own (absent) rules.
    Run(Kind::DataSettings, "2", 0, [](TasRuleEditorDialog& d) {
        QComboBox* series = d.Header()->Combo();
        series->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the test emits it to make the editor switch series.
        emit series->activated(0);
        EXPECT_EQ(d.Header()->Marker()->text(), "[0] Primary Series");
        EXPECT_FALSE(child<QCheckBox>(d, "CB_BarType")->isChecked());
        // Act leaves this editor open, so Run cancels it.
        EXPECT_FALSE(child<QCheckBox>(d, "CB_BarType_Minute")->isChecked());
    });
}

TEST_F(EditorsOnNode, EveryEditorRefusesBadInputAndCancelChangesNothing)
{
    TOptimizationSetupItem symbol;
    symbol.Enable = true;
    symbol.ItemType = itData;
    symbol.ItemId = "0";
    symbol.Property = "Symbol";
    symbol.PropertyId = "0";
    symbol.OpType = otString;
    symbol.OpBy = obList;
    symbol.OpList = {"IBM"};
    // One existing rule makes "changes nothing" checkable: Cancel must neither remove it nor alter
    // it.
    Grid.PutRule(symbol);
    const QVector<TOptimizationSetupItem> before = Grid.Rules();

    struct Case {
        const char* name;
        Kind kind;
        std::function<void(TasRuleEditorDialog&)> enter;
        const char* message;
        const char* field;
    };
    // Each case switches on a group, enters one bad value, and names the message and the field
    // that must get the focus. In the Kagi case the focus goes to the Minimum field although the
    // Maximum was typed, and the two step cases try 0 and 1441.
    const Case cases[] = {
        {"tick bars", Kind::DataSettings,
         [](TasRuleEditorDialog& d) {
             check(d, "CB_BarType");
             check(d, "CB_BarType_Tick");
             type(d, "Edit_BarType_Tick_Min", "0");
         },
         "Tick Bars Value less than 0", "Edit_BarType_Tick_Min"},
        {"kagi", Kind::DataSettings,
         [](TasRuleEditorDialog& d) {
             check(d, "CB_SuperPosition");
             check(d, "CB_SuperPos_Kagi");
             type(d, "Edit_SuperPos_Kagi_Max", "0.1");
         },
         "Kagi Minimum Value greater than Maximum Value", "Edit_SuperPos_Kagi_Min"},
        {"from time step 0", Kind::ChartSettings,
         [](TasRuleEditorDialog& d) {
             check(d, "CB_TimeFrame");
             check(d, "RB_TimeFrame_Customized");
             check(d, "CB_TradingTime");
             check(d, "CB_FromTime");
             type(d, "Edit_FromTime_Step", "0");
         },
         "Trading Time - From Time - Step Size invalid", "Edit_FromTime_Step"},
        {"from time step 1441", Kind::ChartSettings,
         [](TasRuleEditorDialog& d) {
             check(d, "CB_TimeFrame");
             check(d, "RB_TimeFrame_Customized");
             check(d, "CB_TradingTime");
             check(d, "CB_FromTime");
             type(d, "Edit_FromTime_Step", "1441");
         },
         "Trading Time - From Time - Step Size invalid", "Edit_FromTime_Step"},
        {"initial capital -1", Kind::IndicatorSystemSettings,
         [](TasRuleEditorDialog& d) {
             check(d, "CB_InitialCapital");
             type(d, "Edit_InitialCapital_Min", "-1");
         },
         "Initial Capital Value less than 0", "Edit_InitialCapital_Min"},
        {"order size 0", Kind::IndicatorSystemSettings,
         [](TasRuleEditorDialog& d) {
             check(d, "CB_OrderSize");
             type(d, "Edit_OrderSize_Min", "0");
         },
         "Order Size Value less than 0", "Edit_OrderSize_Min"},
        {"a word in a parameter's From", Kind::IndicatorParameters,
         [](TasRuleEditorDialog& d) {
             TasParameterEditorModel& model = static_cast<TRuleIndicatorSystemSettingEditorForm&>(d).Model();
             // The parameter rows arrive from the node after the first reading, so the case waits
             // for all four.
             ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 4 && !d.IsReading(); }, 20000));
             model.SetCell(0, TasParameterEditorModel::ColFrom, "xyz");
         },
         "FastLength: From \"xyz\" is not a whole number", "Grid_Parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case opens a fresh editor with no row, so an entry that got through would add a
        // rule.
        const int result = Run(c.kind, "", -1, [&](TasRuleEditorDialog& d) {
            c.enter(d);
            ExpectRefused(d, c.message, c.field);
            // Refused twice: nothing reaches the grid while the entry is wrong.
            ExpectRefused(d, c.message, c.field);
            // After two refusals, Cancel must give Rejected and leave the grid as it was.
            child<QPushButton>(d, "Button_Cancel")->click();
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(Grid.Rules(), before);
    }
}

TEST_F(EditorsOnNode, ChartSettingsWriteTheCustomizedTimeFrame)
{
    const int result = Run(Kind::ChartSettings, "", -1, [](TasRuleEditorDialog& d) {
        // Customized is disabled until the time frame group is on, and choosing it disables the
        // time frame list button.
        EXPECT_FALSE(child<QRadioButton>(d, "RB_TimeFrame_Customized")->isEnabled());
        check(d, "CB_TimeFrame");
        check(d, "RB_TimeFrame_Customized");
        EXPECT_FALSE(child<QPushButton>(d, "Button_TimeFrameList")->isEnabled());
        check(d, "CB_TradingTime");
        check(d, "CB_ToTime");
        type(d, "Edit_ToTime_Step", "15");
        check(d, "CB_TradingDays");
        check(d, "CB_Day_Friday");
        pmtest::saveScreenshot(&d, "editor_chart_settings");
        clickOK(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const QVector<TOptimizationSetupItem> rules = Grid.Rules();
    // Two rules come out: PropertyId 2 carries the To Time step of 15 in OpInc, and PropertyId 9
    // is enabled.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0].PropertyId, "2");
    EXPECT_EQ(rules[0].OpStart, "@T154500");
    EXPECT_EQ(rules[0].OpLast, "@T161500");
    EXPECT_EQ(rules[0].OpInc, "15");
    EXPECT_EQ(rules[1].PropertyId, "9");
    EXPECT_TRUE(rules[1].Enable);
}

TEST_F(EditorsOnNode, ChartSettingsPassAWrongDaysToLoadRuleThroughUntouched)
{
    // An itSetting rule with PropertyId 0 that ranges from 0 to 300 in steps of 100. The editor's
    // days-to-load group stays hidden for it.
    TOptimizationSetupItem days;
    days.Enable = true;
    days.ItemType = itSetting;
    days.ItemId = "0";
    days.PropertyId = "0";
    days.OpType = otInteger;
    days.OpBy = obRange;
    days.OpStart = "0";
    days.OpLast = "300";
    days.OpInc = "100";
    Grid.PutRule(days);
    const QVector<TOptimizationSetupItem> before = Grid.Rules();
    // Opened on that rule's row, OK must ask no question and write the rule back unchanged.
    const int result = Run(Kind::ChartSettings, "", 0, [](TasRuleEditorDialog& d) {
        EXPECT_FALSE(child<QWidget>(d, "GB_DaysToLoad")->isVisible());
        check(d, "CB_TimeFrame");
        clickOK(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(Dialog.Questions().isEmpty());
    const QVector<TOptimizationSetupItem> after = Grid.Rules();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after[0], before[0]);
}

TEST_F(EditorsOnNode, ParameterEditorFromAddSelectsTheTradingSystem)
{
    QString listShown;
    const int result = Run(Kind::IndicatorParameters, "", -1, [&](TasRuleEditorDialog& d) {
        auto& form = static_cast<TRuleIndicatorSystemSettingEditorForm&>(d);
        TasParameterEditorModel& model = form.Model();
        ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 4 && !d.IsReading(); }, 20000));
        // In Fatal mode the tester aborts on any inconsistency in the model while the edits below
        // run.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The trading system is indicator 1, shown in green as "[1] Optimize Target", and the
        // combo lists four indicators.
        EXPECT_EQ(d.Header()->Marker()->text(), "[1] Optimize Target");
        EXPECT_EQ(d.Header()->Marker()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        EXPECT_EQ(d.Header()->Combo()->currentText(), "MA Cross");
        EXPECT_EQ(d.Header()->Combo()->count(), 4);
        using M = TasParameterEditorModel;
        EXPECT_EQ(model.Cell(0, M::ColName), "FastLength");
        EXPECT_EQ(model.Cell(0, M::ColOn), "N");
        EXPECT_EQ(model.Cell(0, M::ColOpBy), "Range");
        EXPECT_EQ(model.Cell(0, M::ColFrom), "10");
        EXPECT_EQ(model.Cell(0, M::ColFixed), "10");
        EXPECT_EQ(model.Cell(3, M::ColOpBy), "List");
        EXPECT_FALSE(model.Cell(3, M::ColList).isEmpty());
        EXPECT_TRUE(form.Grid()->isColumnHidden(M::ColType));
        // Row 0 is switched on through the check state role and given a range from 10 to 20 in
        // steps of 5.
        model.setData(model.index(0, M::ColOn), Qt::Checked, Qt::CheckStateRole);
        model.SetCell(0, M::ColFrom, "10");
        model.SetCell(0, M::ColTo, "20");
        model.SetCell(0, M::ColInc, "5");
        // EditList opens the list editor, which must show the range expanded to 10, 15 and 20;
        // accepting it stores that list in the row.
        WhenModalShows<TTextListEditor>([&](TTextListEditor& list) {
            listShown = list.Text();
            list.accept();
        });
        form.EditList(0);
        pmtest::saveScreenshot(&d, "editor_indicator_parameters");
        clickOK(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(listShown, "10\n15\n20");
    const QVector<TOptimizationSetupItem> rules = Grid.Rules();
    // Only the row switched on makes a new rule.
    ASSERT_EQ(signatures(rules), QStringList{"I1_P0_"});
    EXPECT_EQ(rules[0].Alias, "SysFastLength");
    EXPECT_EQ(rules[0].OpList, (QStringList{"10", "15", "20"}));
    // OpLast still holds the end of the range, 20, alongside the list.
    EXPECT_EQ(rules[0].OpLast, "20");

    // Another indicator from the drop-down: its own rows and marker.
    Run(Kind::IndicatorParameters, "1", 0, [](TasRuleEditorDialog& d) {
        auto& form = static_cast<TRuleIndicatorSystemSettingEditorForm&>(d);
        ASSERT_TRUE(WaitUntil([&] { return form.Model().rowCount() == 4 && !d.IsReading(); }, 20000));
        // Reopened on the rule's row, row 0 shows as on and is the selected row.
        EXPECT_EQ(form.Model().Cell(0, TasParameterEditorModel::ColOn), "Y");
        EXPECT_EQ(form.Grid()->currentIndex().row(), 0);
        QComboBox* indicators = d.Header()->Combo();
        const int average = indicators->findText("Slow Average");
        indicators->setCurrentIndex(average);
        emit indicators->activated(average);
        // Slow Average has two parameters, and its marker and aliases replace those of the system.
        ASSERT_TRUE(WaitUntil([&] { return form.Model().rowCount() == 2 && !d.IsReading(); }, 20000));
        EXPECT_EQ(d.Header()->Marker()->text(), "[2] Other Indicator");
        EXPECT_EQ(form.Model().AliasOf(0), "I2Length");
    });
}

TEST_F(EditorsOnNode, SystemSettingsWriteTheCommissionAndReopenIt)
{
    const int result = Run(Kind::IndicatorSystemSettings, "", -1, [](TasRuleEditorDialog& d) {
        EXPECT_EQ(d.Header()->Marker()->text(), "[1] Optimize Target");
        check(d, "CB_Commission");
        // The per-unit minimum stays disabled until Per Unit is ticked, and ticking it enables the
        // second per-unit field as well.
        EXPECT_FALSE(child<QLineEdit>(d, "Edit_Commission_PerUnit_Min")->isEnabled());
        check(d, "CB_Commission_PerUnit");
        EXPECT_TRUE(child<QLineEdit>(d, "Edit_Commission_PerUnit_2_Min")->isEnabled());
        check(d, "CB_FillMechanism");
        check(d, "CB_Fill_Average");
        check(d, "CB_Fill_LimitedWorst");
        check(d, "CB_InitialCapital");
        pmtest::saveScreenshot(&d, "editor_system_settings");
        clickOK(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    QVector<TOptimizationSetupItem> rules = Grid.Rules();
    // The rules come out as initial capital, commission, fill mechanism, not in the order the
    // boxes were ticked.
    ASSERT_EQ(signatures(rules), (QStringList{"I1_InitCap", "I1_Comm", "I1_FillMech"}));
    EXPECT_EQ(rules[1].OpList, QStringList{"**PERUNIT,1,2,1,@0,@10,@5,1,@0.01,@0.1,@0.01"});
    EXPECT_EQ(rules[2].OpList, (QStringList{"AVERAGE", "**LIMITEDWORST,1,1,0,1,5,1"}));

    // What the editor showed last does not leak into the reopened rule.
    Run(Kind::IndicatorSystemSettings, "1", 1, [](TasRuleEditorDialog& d) {
        // Other commission choices ticked on row 1; Run then cancels the editor.
        check(d, "CB_Commission_None");
        check(d, "CB_Commission_FlatRate");
    });
    Run(Kind::IndicatorSystemSettings, "1", 1, [](TasRuleEditorDialog& d) {
        EXPECT_TRUE(child<QCheckBox>(d, "CB_Commission_PerUnit")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "CB_Commission_None")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "CB_Commission_FlatRate")->isChecked());
    });
    // The cancelled opening wrote nothing to the grid.
    EXPECT_EQ(Grid.Rules(), rules);
}

TEST_F(EditorsOnNode, ListEditorImportsAndAppendsSymbolFiles)
{
    QFile file(Files.filePath("symbols.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // SPY and spy differ only in case, and QQQ comes twice.
    file.write("SPY\nQQQ\nspy\nQQQ\n");
    file.close();
    TTextListEditor& list = Editors->ListEditor();
    QString folderAsked;
    QString path = file.fileName();
    // The asker records the folder it is offered and returns path whatever that folder is.
    list.SetFileAsker([&](QWidget*, const QString&, const QString& folder) {
        folderAsked = folder;
        return path;
    });
    list.SetText("IBM\nspy");
    Dialog.Answer(MessageResult::Yes); // unique only
    list.AppendSymbols();
    EXPECT_EQ(folderAsked, Files.path());
    // QQQ is new and comes twice; SPY is there already in any case.
    EXPECT_EQ(list.Text(), "IBM\nspy\nQQQ\nQQQ");
    Dialog.Answer(MessageResult::No);
    list.AppendSymbols();
    // Answering No appends all four lines: 4 + 4 = 8.
    EXPECT_EQ(TasTextList::LinesOf(list.Text()).size(), 8);

    Dialog.Answer(MessageResult::No);
    // No to the import question leaves the text as it was; Yes replaces it with the file's lines.
    list.ImportSymbols();
    EXPECT_EQ(TasTextList::LinesOf(list.Text()).size(), 8);
    Dialog.Answer(MessageResult::Yes);
    list.ImportSymbols();
    EXPECT_EQ(list.Text(), "SPY\nQQQ\nspy\nQQQ");
    pmtest::saveScreenshot(&list, "editor_combination");

    path = Files.filePath("missing.txt");
    Dialog.Answer(MessageResult::Yes);
    list.ImportSymbols();
    // A missing file is reported and leaves the list as it was.
    EXPECT_EQ(Dialog.Questions().last().Text, "Symbol List file does not exist");
    EXPECT_EQ(list.Text(), "SPY\nQQQ\nspy\nQQQ");

    Dialog.Answer(MessageResult::Yes);
    // Sorted as strings: the upper case SPY comes before the lower case spy, and both after QQQ.
    list.SortAsString();
    EXPECT_EQ(list.Text(), "QQQ\nQQQ\nSPY\nspy");
    Dialog.Answer(MessageResult::No);
    // ClearAll asks first, and No keeps the text.
    list.ClearAll();
    EXPECT_FALSE(list.Text().isEmpty());
    Dialog.Answer(MessageResult::Yes);
    list.ClearAll();
    EXPECT_TRUE(list.Text().isEmpty());

    // The symbol tab's "List ..." edits the symbol list through it.
    Run(Kind::DataSettings, "", -1, [](TasRuleEditorDialog& d) {
        check(d, "CB_Symbol");
        WhenModalShows<TTextListEditor>([](TTextListEditor& editor) {
            // The list editor starts from the symbol the tab shows, MSFT. The empty lines typed at
            // the end are dropped from the rule's OpList.
            EXPECT_EQ(editor.Text(), "MSFT");
            editor.SetText("MSFT\nIBM\n\n");
            editor.accept();
        });
        child<QPushButton>(d, "Button_SymbolList")->click();
        pmtest::saveScreenshot(&d, "editor_data_settings_symbol");
        clickOK(d);
    });
    ASSERT_EQ(Grid.Rules().size(), 1);
    EXPECT_EQ(Grid.Rules()[0].OpList, (QStringList{"MSFT", "IBM"}));
}

// The same editors when the node does not answer the indicator count.
class EditorsOnSilentNode : public EditorsOnNode {
protected:
    // The node is started with a switch that keeps it from answering CHARTINDICATORCOUNT.
    EditorsOnSilentNode()
        : EditorsOnNode({"--fault-silent", "CHARTINDICATORCOUNT"})
    {
    }
};

TEST_F(EditorsOnSilentNode, AnUnansweredListLeavesTheEditorWorkingAndSaysSo)
{
    const int result = Run(Kind::IndicatorParameters, "", -1, [this](TasRuleEditorDialog& d) {
        // The system's parameters still come: the editor works on them.
        auto& form = static_cast<TRuleIndicatorSystemSettingEditorForm&>(d);
        ASSERT_TRUE(WaitUntil([&] { return form.Model().rowCount() == 4 && !d.IsReading(); }, 20000));
        // The status names the host and the port that did not answer, and the indicator combo
        // stays empty.
        EXPECT_EQ(d.Status()->text(), HostMessages::NotAccessible("127.0.0.1", Node.Port()));
        EXPECT_EQ(d.Header()->Combo()->count(), 0);
        clickOK(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // OK with no row switched on writes no rule.
    EXPECT_TRUE(Grid.Rules().isEmpty());

    // Nothing listens on the port at all.
    QTcpServer closed;
    // Listening on any free port and then closing it leaves a port that nobody answers; Port sends
    // the editors there.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    Port = closed.serverPort();
    closed.close();
    Run(Kind::DataSettings, "1", -1, [this](TasRuleEditorDialog& d) {
        EXPECT_EQ(d.Status()->text(), HostMessages::NotAccessible("127.0.0.1", Port));
        pmtest::saveScreenshot(&d, "editor_data_settings_not_accessible");
        // Even with the node unreachable, the marker shows series 1 from the item id.
        EXPECT_EQ(d.Header()->Marker()->text(), "[1] Other Data");
    });
}

} // namespace

TEST_F(EditorsOnNode, AnEditorOpenedAgainShowsNothingOfItsLastOpening)
{
    using M = TasParameterEditorModel;
    // Opened on the trading system; a range typed and cancelled.
    Run(Kind::IndicatorParameters, "1", -1, [](TasRuleEditorDialog& d) {
        M& model = static_cast<TRuleIndicatorSystemSettingEditorForm&>(d).Model();
        ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 4 && !d.IsReading(); }, 20000));
        // Row 0 is switched on with To 99 and then cancelled, because act ends with the editor
        // still open.
        model.setData(model.index(0, M::ColOn), Qt::Checked, Qt::CheckStateRole);
        model.SetCell(0, M::ColTo, "99");
    });
    // Opened again while the system is not on the chart: no indicator is
    // chosen, and OK must not write the cancelled rows.
    System = "[9] Nowhere";
    const int result = Run(Kind::IndicatorParameters, "", -1, [](TasRuleEditorDialog& d) {
        auto& form = static_cast<TRuleIndicatorSystemSettingEditorForm&>(d);
        EXPECT_EQ(form.Model().rowCount(), 0);
        // Indicator -1 means that none is chosen, and the model has no rows.
        EXPECT_EQ(form.Indicator(), -1);
        clickOK(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(Grid.Rules().isEmpty());

    System = "[1] MA Cross";
    Run(Kind::IndicatorSystemSettings, "1", -1, [](TasRuleEditorDialog& d) {
        check(d, "CB_InitialCapital");
        // 777 is typed and then cancelled, since act ends with the editor open.
        type(d, "Edit_InitialCapital_Min", "777");
    });
    System = "[9] Nowhere";
    Run(Kind::IndicatorSystemSettings, "", -1, [](TasRuleEditorDialog& d) {
        EXPECT_FALSE(child<QAbstractButton>(d, "CB_InitialCapital")->isChecked());
        // The reopened editor must show neither the box ticked nor the 777 typed last time.
        EXPECT_NE(child<QLineEdit>(d, "Edit_InitialCapital_Min")->text(), "777");
        clickOK(d);
    });
    EXPECT_TRUE(Grid.Rules().isEmpty());
}

namespace {

// The controls Tab reaches, in the order it reaches them, from the first.
QList<QWidget*> tabOrder(QWidget& dialog)
{
    QList<QWidget*> order;
    QWidget* w = &dialog;
    // The step limit ends the walk even if the chain never comes back to the dialog.
    for (int step = 0; step < 5000; ++step) {
        w = w->nextInFocusChain();
        if (w == &dialog)
            break;
        // Only widgets Tab can stop on are kept: visible within the dialog, enabled, with a Tab
        // focus policy, each one once.
        if (w->isVisibleTo(&dialog) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !order.contains(w))
            order.append(w);
    }
    return order;
}

bool isInput(QWidget* w)
{
    // The kinds of control a user enters values or choices with; labels and plain containers are
    // left out.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
        || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w)
        || qobject_cast<QPlainTextEdit*>(w);
}

} // namespace

// With every group switched on, each page of each editor: Tab reaches every
// control, the entries in reading order (rows top to bottom, left to right
// within a row) and then OK, Cancel and Help.
TEST_F(EditorsOnNode, TabReachesEveryControlInReadingOrderThenTheButtons)
{
    for (Kind kind :
         {Kind::DataSettings, Kind::ChartSettings, Kind::IndicatorSystemSettings, Kind::IndicatorParameters}) {
        Run(kind, "", -1, [](TasRuleEditorDialog& d) {
            // Every CB_ box and the customized radio are ticked so that the fields of all groups
            // are enabled.
            for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                if (b->objectName().startsWith(QLatin1String("CB_")) || b->objectName() == "RB_TimeFrame_Customized")
                    b->setChecked(true);
            QTabWidget* tabs = d.findChild<QTabWidget*>(QStringLiteral("PageControl"));
            // An editor without a PageControl is checked as a single page.
            for (int page = 0; page < (tabs ? tabs->count() : 1); ++page) {
                if (tabs)
                    tabs->setCurrentIndex(page);
                SCOPED_TRACE(QStringLiteral("%1 page %2").arg(d.metaObject()->className()).arg(page).toStdString());
                const QList<QWidget*> order = tabOrder(d);
                // Every named input that is visible and enabled must be reachable; unnamed widgets
                // are not checked.
                for (QWidget* w : d.findChildren<QWidget*>())
                    if (isInput(w) && w->isVisibleTo(&d) && w->isEnabled() && !w->objectName().isEmpty())
                        EXPECT_TRUE(order.contains(w)) << w->objectName().toStdString() << " cannot be reached";
                ASSERT_GE(order.size(), 4);
                QStringList last;
                // The last three stops must be the three buttons.
                for (QWidget* w : order.mid(order.size() - 3))
                    last << w->objectName();
                EXPECT_EQ(last.join(' ').toStdString(), "Button_OK Button_Cancel Button_Help");
                // A control may sit a few pixels higher than the one before
                // it on the same row.
                const int row = 6;
                // Two controls within 6 pixels vertically count as one row, so x must not go back;
                // otherwise y must go down. For example, a at y 100 and b at y 104 are one row,
                // while b at y 110 starts a new one. k + 3 < size stops before the three buttons.
                for (qsizetype k = 1; k + 3 < order.size(); ++k) {
                    const QPoint a = order[k - 1]->mapTo(&d, QPoint(0, 0));
                    const QPoint b = order[k]->mapTo(&d, QPoint(0, 0));
                    const bool sameRow = std::abs(b.y() - a.y()) <= row;
                    EXPECT_TRUE(sameRow ? b.x() >= a.x() : b.y() > a.y())
                        << order[k - 1]->objectName().toStdString() << " then " << order[k]->objectName().toStdString();
                }
            }
        });
    }
}

TEST_F(EditorsOnNode, TabLeavesTheCombinationEditorsListForItsButtons)
{
    TTextListEditor& list = Editors->ListEditor();
    list.SetText("SPY");
    list.show();
    // The window is made active so that setFocus and the key click reach the memo.
    QApplication::setActiveWindow(&list);
    auto* memo = child<QPlainTextEdit>(list, "Memo_List");
    memo->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return memo->hasFocus(); }, 2000));
    // Tab in the memo must move the focus to a button rather than insert a tab, and the unchanged
    // text shows that nothing was typed.
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_FALSE(memo->hasFocus());
    EXPECT_TRUE(qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr);
    EXPECT_EQ(list.Text(), "SPY");
    list.hide();
}

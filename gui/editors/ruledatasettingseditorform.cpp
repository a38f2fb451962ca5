/*
 * Holds one data series' settings in three tabs: symbols, bar types and superposition, each led by
 * a bold check box that switches its entries. Prepare or Open loads the TasDataSettingsModel from
 * the grid rules for a series, and showModel copies it into the controls. readSeries fills the
 * "Data" drop-down from the node without blocking, and seriesChosen reloads the model when the
 * user picks another series. On OK, Commit reads the controls back into the model, checks it and
 * puts its rules into the grid. applyEnabling runs after each showModel and each toggle, so the
 * entries always follow their check boxes.
 */
#include "gui/editors/ruledatasettingseditorform.h"

#include "editors/textlist.h"
#include "gui/editors/textlisteditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes a tab's leading check box, named so it can be found by objectName and set bold so it
// stands apart from the entries it switches.
QCheckBox* mainBox(const char* name, const char* text)
{
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setObjectName(QString::fromLatin1(name));
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

} // namespace

TRuleDataSettingsEditorForm::TRuleDataSettingsEditorForm(const TasRuleEditorContext& context, QWidget* parent)
    : TasRuleEditorDialog(context, QStringLiteral("Combo_Data"), QStringLiteral("&Data"), parent)
    , m_model(context.Format)
{
    setObjectName(QStringLiteral("RuleDataSettingsEditorForm"));
    setWindowTitle(QStringLiteral("Data Settings"));

    m_symbolOn = mainBox("CB_Symbol", "&Symbol");
    m_symbols = new QPlainTextEdit;
    m_symbols->setObjectName(QStringLiteral("Memo_Symbols"));
    // The memo is read only: its text changes only through showModel or the "List ..." button
    // (EditSymbols). Tab moves the focus on instead of typing a tab.
    m_symbols->setReadOnly(true);
    m_symbols->setTabChangesFocus(true);
    m_symbolList = new QPushButton(QStringLiteral("&List ..."));
    m_symbolList->setObjectName(QStringLiteral("Button_SymbolList"));
    // With autoDefault off, a focused "List ..." button does not take Enter away from the dialog's
    // default button.
    m_symbolList->setAutoDefault(false);
    auto* symbolPage = new QWidget;
    auto* symbolLayout = new QGridLayout(symbolPage);
    symbolLayout->addWidget(m_symbolOn, 0, 0);
    symbolLayout->addWidget(m_symbols, 1, 0);
    symbolLayout->addWidget(m_symbolList, 1, 1, Qt::AlignTop);

    m_barTypeOn = mainBox("CB_BarType", "&Bar Type");
    // The panel gets the model's full set and its defaults here; which entries are ticked comes
    // later from Show in showModel.
    m_barTypes = new TasChoiceSetPanel(TasDataSettingsModel::BarTypeSet(), TasDataSettingsModel::DefaultBarTypes());
    auto* barPage = new QWidget;
    auto* barLayout = new QVBoxLayout(barPage);
    barLayout->addWidget(m_barTypeOn);
    barLayout->addWidget(m_barTypes, 1);

    m_superPosOn = mainBox("CB_SuperPosition", "S&uperposition");
    m_superPos
        = new TasChoiceSetPanel(TasDataSettingsModel::SuperPosSet(), TasDataSettingsModel::DefaultSuperPositions());
    // The panel sits in a scroll area that resizes it, so a long set scrolls inside the tab
    // instead of growing the dialog.
    auto* scroll = new QScrollArea;
    scroll->setWidget(m_superPos);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* superPage = new QWidget;
    auto* superLayout = new QVBoxLayout(superPage);
    superLayout->addWidget(m_superPosOn);
    superLayout->addWidget(scroll, 1);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    m_tabs->addTab(symbolPage, QStringLiteral("Symbol"));
    m_tabs->addTab(barPage, QStringLiteral("Bar Type"));
    m_tabs->addTab(superPage, QStringLiteral("Superposition"));
    Body()->addWidget(m_tabs);
    resize(640, 560);

    for (QCheckBox* box : {m_symbolOn, m_barTypeOn, m_superPosOn})
        connect(box, &QCheckBox::toggled, this, &TRuleDataSettingsEditorForm::applyEnabling);
    connect(m_symbolList, &QPushButton::clicked, this, &TRuleDataSettingsEditorForm::EditSymbols);
    // activated fires only on a user's choice, not when readSeries sets the index, so refilling
    // the list never reloads the model.
    connect(Header()->Combo(), &QComboBox::activated, this, &TRuleDataSettingsEditorForm::seriesChosen);
    // Each popup request reads the series list from the node again. The returned task is not
    // awaited.
    connect(Header()->Combo(), &TasRefillingComboBox::PopupRequested, this, [this] { readSeries(); });
}

void TRuleDataSettingsEditorForm::Prepare(std::optional<int> series)
{
    Header()->SetChart(m_context.Chart ? m_context.Chart() : QString());
    // With no index (a new rule), series 0, the primary series, is loaded.
    m_model.Load(GridRules(), series.value_or(0));
    showModel();
}

int TRuleDataSettingsEditorForm::Open(QWidget* owner, std::optional<int> series, int row)
{
    Q_UNUSED(row);
    Prepare(series);
    m_tabs->setCurrentIndex(0);
    // Forgets the failed reads of an earlier opening before a new read starts.
    ResetStatus();
    // The series opened is the one shown, whatever showed last time.
    Header()->Combo()->clear();
    // readSeries runs up to its first co_await and finishes later, possibly while the dialog is
    // already modal. Its answer fills the combo cleared above.
    readSeries();
    m_symbolOn->setFocus();
    return ShowModal(owner);
}

void TRuleDataSettingsEditorForm::showModel()
{
    const int k = m_model.Series();
    // Series 0 gets the "Primary Series" marker with the flag set; for example, k = 2 shows "Other
    // Data" with the flag clear.
    Header()->SetMarker(k, k == 0 ? QStringLiteral("Primary Series") : QStringLiteral("Other Data"), k == 0);
    m_symbolOn->setChecked(m_model.SymbolOn);
    m_symbols->setPlainText(TasTextList::TextOf(m_model.Symbols));
    m_barTypeOn->setChecked(m_model.BarTypeOn);
    m_barTypes->Show(m_model.BarTypes);
    m_superPosOn->setChecked(m_model.SuperPositionOn);
    m_superPos->Show(m_model.SuperPositions);
    applyEnabling();
}

void TRuleDataSettingsEditorForm::readControls()
{
    m_model.SymbolOn = m_symbolOn->isChecked();
    // The memo holds the symbols as one text and the model as a list; readControls turns the text
    // back into lines.
    m_model.Symbols = TasTextList::LinesOf(m_symbols->toPlainText());
    m_model.BarTypeOn = m_barTypeOn->isChecked();
    m_barTypes->Read(m_model.BarTypes);
    m_model.SuperPositionOn = m_superPosOn->isChecked();
    m_superPos->Read(m_model.SuperPositions);
}

void TRuleDataSettingsEditorForm::applyEnabling()
{
    m_symbolList->setEnabled(m_symbolOn->isChecked());
    m_barTypes->SetRuleOn(m_barTypeOn->isChecked());
    m_superPos->SetRuleOn(m_superPosOn->isChecked());
}

void TRuleDataSettingsEditorForm::EditSymbols()
{
    if (!m_context.ListEditor)
        return;
    // The list editor starts from the memo's text; an empty answer (Cancel) leaves the memo as it
    // was.
    const std::optional<QString> text = m_context.ListEditor->Edit(this, m_symbols->toPlainText());
    if (text)
        m_symbols->setPlainText(*text);
}

void TRuleDataSettingsEditorForm::seriesChosen(int comboIndex)
{
    const QVariant series = Header()->Combo()->itemData(comboIndex);
    // Items without data, and the series already loaded, are ignored, so choosing the current
    // series again keeps unsaved entries. Choosing another series reloads the model from the grid
    // rules, which drops entries not yet committed.
    if (!series.isValid() || series.toInt() == m_model.Series())
        return;
    m_model.Load(GridRules(), series.toInt());
    showModel();
}

QCoro::Task<> TRuleDataSettingsEditorForm::readSeries()
{
    // The dialog may be destroyed during the await; the QPointer tells the resumed coroutine to
    // stop without touching members.
    const QPointer<TRuleDataSettingsEditorForm> self(this);
    const QString chart = m_context.Chart ? m_context.Chart().trimmed() : QString();
    BeginRead();
    const TasEditorNodeReader::Names series = co_await Reader().ReadDataSeries(chart);
    if (!self)
        co_return;
    QComboBox* combo = Header()->Combo();
    // The series shown before stays shown; with none, the loaded one.
    const QString shown = combo->currentText();
    {
        // The blocker keeps the clear and refill from emitting change signals for the intermediate
        // states.
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const auto& [index, name] : series.Items)
            combo->addItem(name, index);
        // Trace: if "S1" was shown and is still listed, it stays. If nothing was shown, or it is
        // gone, the item whose data is the loaded series is chosen. Failing that, the first item
        // is chosen, or -1 when the list is empty.
        int at = shown.isEmpty() ? -1 : combo->findText(shown);
        if (at < 0)
            at = combo->findData(m_model.Series());
        combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
    }
    // An incomplete answer marks the read failed, and the status line reports it once no read is
    // left.
    EndRead(series.Complete);
}

bool TRuleDataSettingsEditorForm::Commit()
{
    // The controls go into the model first, so Check sees what is on screen. A failed check
    // returns false, and accept keeps the dialog open.
    readControls();
    if (!Passes(m_model.Check()))
        return false;
    // The rules are built against the grid's current rules.
    PutRules(m_model.Rules(GridRules()));
    return true;
}

/*
 * Edits one indicator's parameters in a table over a TasParameterEditorModel, with "All On" and
 * "All Off" buttons. LoadIndicator clears the table and starts readParameters, which fills it from
 * the node's answer. m_load numbers each load, so only the latest answer fills the table. The cell
 * delegate sends list editing to EditList. Commit lets the model check the table, points at the
 * bad cell when the check fails, and otherwise puts the model's rules into the grid.
 */
#include "gui/editors/ruleindicatorsystemsettingeditorform.h"

#include "gui/common/choicecelldelegate.h"
#include "gui/editors/textlisteditor.h"
#include "ui/messagedialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

TRuleIndicatorSystemSettingEditorForm::TRuleIndicatorSystemSettingEditorForm(const TasRuleEditorContext& context,
                                                                             QWidget* parent)
    : TasIndicatorEditorDialog(context, parent)
{
    setObjectName(QStringLiteral("RuleIndicatorSystemSettingEditorForm"));
    setWindowTitle(QStringLiteral("Indicator Parameter Settings"));
    m_model = new TasParameterEditorModel(context.Format, this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("Grid_Parameters"));
    m_grid->setModel(m_model);
    // The delegate gets the list column, the choices for each column and a callback that edits a
    // row's list.
    m_grid->setItemDelegate(new TasChoiceCellDelegate(
        TasParameterEditorModel::ColList,
        [](const QModelIndex& index) { return TasParameterEditorModel::Choices(index.column()); },
        [this](int row) { EditList(row); }, this));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a click of a selected cell, the edit key, any typed key or a double click.
    m_grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    // The type and hybrid columns stay in the model but are not shown.
    m_grid->setColumnHidden(TasParameterEditorModel::ColType, true);
    m_grid->setColumnHidden(TasParameterEditorModel::ColHybrid, true);
    // One width per column: the array size is bound to ColumnCount, and the loop runs over the
    // same count.
    const int widths[TasParameterEditorModel::ColumnCount] = {30, 130, 70, 60, 55, 70, 60, 60, 50, 60, 120, 80};
    for (int c = 0; c < TasParameterEditorModel::ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* allOn = new QPushButton(QStringLiteral("All O&n"));
    allOn->setObjectName(QStringLiteral("Button_AllOn"));
    auto* allOff = new QPushButton(QStringLiteral("All O&ff"));
    allOff->setObjectName(QStringLiteral("Button_AllOff"));
    // With autoDefault off, these buttons do not take Enter away from OK.
    for (QPushButton* b : {allOn, allOff})
        b->setAutoDefault(false);
    connect(allOn, &QPushButton::clicked, this, [this] { m_model->SetAllOn(true); });
    connect(allOff, &QPushButton::clicked, this, [this] { m_model->SetAllOn(false); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(allOn);
    buttons->addWidget(allOff);
    buttons->addStretch(1);
    Body()->addLayout(buttons);
    Body()->addWidget(m_grid, 1);
    resize(800, 380);
}

void TRuleIndicatorSystemSettingEditorForm::ClearIndicator()
{
    // A read still under way for the last opening shows nothing.
    ++m_load;
    m_model->Clear();
}

void TRuleIndicatorSystemSettingEditorForm::LoadIndicator(int indicator)
{
    m_model->Clear();
    // Trace: indicator 2 gets load 4. If indicator 3 is chosen before the answer comes, load 5
    // starts, and the answer for load 4 is then dropped.
    readParameters(indicator, ++m_load);
}

QCoro::Task<> TRuleIndicatorSystemSettingEditorForm::readParameters(int indicator, quint64 load)
{
    const QPointer<TRuleIndicatorSystemSettingEditorForm> self(this);
    const QString chart = m_context.Chart ? m_context.Chart().trimmed() : QString();
    BeginRead();
    const TasEditorNodeReader::Parameters read = co_await Reader().ReadParameters(chart, indicator);
    // If the dialog was destroyed during the await, nothing of it may be touched.
    if (!self)
        co_return;
    // Another indicator was chosen meanwhile: its own load shows.
    if (load != m_load) {
        // A dropped answer still ends its read but does not count as a failure.
        EndRead(true);
        co_return;
    }
    if (read.Complete) {
        // The second argument tells the model whether this indicator is the trading system.
        const QVector<int> fresh = m_model->Load(indicator, TradingSystemIndex() == indicator, read.Names, read.Types,
                                                 read.Values, GridRules());
        for (int row : fresh)
            if (row < read.Offered.size() && read.Offered[row])
                m_model->SetOffered(row, *read.Offered[row]);
        // The parameter of the row the editor was opened from is the current row.
        const std::optional<TOptimizationSetupItem> opened
            = m_context.RuleAt && OpenedRow() >= 0 ? m_context.RuleAt(OpenedRow()) : std::nullopt;
        // The opened row's rule counts only when it names this indicator. Its PropertyId is the
        // table row: for example, ItemId "2" and PropertyId "5" make row 5 current once indicator
        // 2 has loaded and the table has more than five rows.
        if (opened && opened->ItemId.trimmed() == QString::number(indicator)) {
            bool ok = false;
            const int row = opened->PropertyId.trimmed().toInt(&ok);
            if (ok && row >= 0 && row < m_model->rowCount())
                m_grid->setCurrentIndex(m_model->index(row, TasParameterEditorModel::ColOn));
        }
    }
    // After an incomplete read the table stays empty, as cleared before the read, and the failure
    // is reported.
    EndRead(read.Complete);
}

void TRuleIndicatorSystemSettingEditorForm::EditList(int row)
{
    // Only while the drop-down shows one of the listed indicators.
    if (!m_context.ListEditor || Header()->Combo()->currentIndex() < 0 || row < 0 || row >= m_model->rowCount())
        return;
    // Cancel in the list editor leaves the cell unchanged.
    const std::optional<QString> text = m_context.ListEditor->Edit(this, m_model->ListEditorText(row));
    if (text)
        m_model->SetCell(row, TasParameterEditorModel::ColList, *text);
}

bool TRuleIndicatorSystemSettingEditorForm::Commit()
{
    // On a problem, the message shows with Retry when a message dialog exists, but the focus moves
    // to the bad cell either way, and the dialog stays open.
    if (const std::optional<TasParameterEditorModel::Problem> problem = m_model->Check()) {
        if (m_context.Messages)
            m_context.Messages->ShowMessageDialog(problem->Message, MessageType::Information, MessageButton::Retry,
                                                  MessageButton::Retry);
        m_grid->setCurrentIndex(m_model->index(problem->Row, problem->Column));
        m_grid->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The rules come from the table alone, without the grid's current rules.
    PutRules(m_model->Rules());
    return true;
}

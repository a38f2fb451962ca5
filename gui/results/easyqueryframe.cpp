/*
 * Builds the Quick Query tab: a toolbar with the Top limit, Auto Update and row counters, an Op
 * Explorer value list on the left, and a filter grid stacked over a result grid whose own heading
 * is hidden. Every user change calls RebuildQuery, which posts a QuickQueryRebuild message;
 * event() turns that message into ApplyQuery, which builds SQL from m_settings, the filter model's
 * columns and the explorer state, then loads it into the result grid. m_restoring and the
 * context's Loading() keep widget signals from writing into m_settings while settings are being
 * restored. m_syncing keeps the two grids' scroll and width handlers from echoing changes back to
 * each other. The filter grid's sort orders and criteria are kept per column in the
 * m_settings.Table snapshot.
 */
#include "gui/results/easyqueryframe.h"

#include "gui/results/resultgrid.h"
#include "gui/results/resultmenus.h"
#include "gui/results/resultviewcontext.h"
#include "gui/results/resultwidgets.h"
#include "results/opvaluelistmodel.h"
#include "results/quickqueryfiltermodel.h"
#include "results/resultsdatabase.h"
#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"
#include "threads/workerthreads.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A criterion that forms no valid condition is marked on its cell; its
// tool tip says why.
class CriterionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only a non-empty problem text tints the cell; the base style options are filled in
        // first, so only the background is changed.
        if (!index.data(TasQuickQueryFilterModel::ProblemRole).toString().isEmpty())
            option->backgroundBrush = QColor(255, 205, 205);
    }
};

} // namespace

namespace {

// Item 0 of the rule combo; index 0 means no explorer rule throughout this file, and rule k sits
// at index k.
const QString ExplorerOff = QStringLiteral("Op Explorer Off");

} // namespace

TEasyQueryFrame::TEasyQueryFrame(TasResultViewContext& context, const QString& prefix, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_prefix(prefix)
{
    setObjectName(QStringLiteral("EasyQueryFrame"));

    // Settings and counters.
    m_limitRecords = new QCheckBox(QStringLiteral("Top"), this);
    m_limitRecords->setObjectName(QStringLiteral("CB_EasyRanking_LimitRecords"));
    // The limit field starts at the default value and stays disabled until Top is checked; the
    // toggled handler below keeps it in step.
    m_limitValue = new QLineEdit(QString::number(TasQuickQuerySettings::DefaultLimit), this);
    m_limitValue->setObjectName(QStringLiteral("Edit_EasyRanking_LimitValue"));
    m_limitValue->setMaximumWidth(70);
    m_limitValue->setEnabled(false);
    m_autoUpdate = new QCheckBox(QStringLiteral("Auto Update"), this);
    m_autoUpdate->setObjectName(QStringLiteral("CB_EasyRanking_AutoUpdate"));
    m_autoUpdate->setChecked(true);
    m_update = ResultWidgets::Button(this, "Button_EasyRanking_Update", QStringLiteral("Update"));
    m_total = ResultWidgets::Counter(this, "ST_EasyRanking_TotalRecords");
    m_current = ResultWidgets::Counter(this, "ST_EasyRanking_CurrentSet");

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_limitRecords);
    bar->addWidget(m_limitValue);
    bar->addSpacing(12);
    bar->addWidget(m_autoUpdate);
    bar->addWidget(m_update);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("Total"), this));
    bar->addWidget(m_total);
    bar->addWidget(new QLabel(QStringLiteral("Current"), this));
    bar->addWidget(m_current);
    bar->addWidget(new QLabel(QStringLiteral("Cases"), this));

    // The Op Explorer.
    auto* explorer = new QWidget(this);
    m_explorerRule = new QComboBox(explorer);
    m_explorerRule->setObjectName(QStringLiteral("CB_EasyRanking_OpVector"));
    m_explorerRule->addItem(ExplorerOff);
    m_currentSelection = new QRadioButton(QStringLiteral("Current Selection"), explorer);
    m_currentSelection->setObjectName(QStringLiteral("RB_EasyRanking_OpVector_CurrentSelection"));
    // The two radio buttons share a parent and are mutually exclusive, so the toggled signal of
    // this one alone fires for a switch either way.
    m_currentSelection->setChecked(true);
    m_checkedItems = new QRadioButton(QStringLiteral("All Checked Items"), explorer);
    m_checkedItems->setObjectName(QStringLiteral("RB_EasyRanking_OpVector_CheckedItems"));
    m_valueModel = new TasOpValueListModel(this);
    m_valueList = ResultWidgets::Grid(explorer, "Grid_EasyRanking_OpVector", m_valueModel);
    m_valueList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_valueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_valueList->horizontalHeader()->setStretchLastSection(true);
    m_valueList->setColumnWidth(TasOpValueListModel::CheckColumn, 24);
    auto* explorerLayout = new QVBoxLayout(explorer);
    explorerLayout->setContentsMargins(0, 0, 0, 0);
    explorerLayout->addWidget(m_explorerRule);
    explorerLayout->addWidget(m_currentSelection);
    explorerLayout->addWidget(m_checkedItems);
    explorerLayout->addWidget(m_valueList, 1);

    // The filter grid over the result grid, which has no heading of its own.
    auto* grids = new QWidget(this);
    m_filterModel = new TasQuickQueryFilterModel(this);
    m_filterGrid = ResultWidgets::Grid(grids, "Grid_EasyRanking_Filter", m_filterModel);
    // Any click on a criterion cell starts editing at once.
    m_filterGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_filterGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_filterGrid->horizontalHeader()->setSectionsClickable(true);
    // Neither scroll bar shows: the horizontal position is driven from the result grid by the
    // handlers below, and fitFilterGrid gives the grid a fixed height that holds all its rows.
    m_filterGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filterGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filterGrid->setToolTip(QStringLiteral(
        "Click a heading to sort (Shift+click adds a column); type a criterion such as >= 0 or 10 ... 20"));
    m_grid = new TResultGrid(grids);
    m_grid->setObjectName(QStringLiteral("DBGrid_EasyRanking"));
    // The filter grid's heading stands in for this one, so column widths and hidden states must be
    // mirrored between the two grids (syncFilterGrid, syncWidthsToResultGrid).
    m_grid->horizontalHeader()->hide();
    m_grid->SetLookup(&m_context.Lookup());
    // The grid's layout snapshot is m_settings.Table itself; SuspendLayoutCapture and
    // ResumeLayoutCapture switch capturing on that same object.
    m_grid->SetSnapshot(&m_settings.Table);
    auto* gridsLayout = new QVBoxLayout(grids);
    gridsLayout->setContentsMargins(0, 0, 0, 0);
    gridsLayout->setSpacing(0);
    gridsLayout->addWidget(m_filterGrid);
    gridsLayout->addWidget(m_grid, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(explorer);
    splitter->addWidget(grids);
    // The explorer keeps its width when the window is resized; the grids take the extra space.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 600});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    // Both grids share one pop-up menu.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PM_EasyRanking"));
    ResultMenus::AddExportItems(*m_popup, *m_grid, m_context, "MI_EasyRanking_ExportToExcel",
                                "MI_EasyRanking_ExportToText", QStringLiteral("Quick Query"));
    m_popup->addSeparator();
    QAction* clear = m_popup->addAction(QStringLiteral("Clear All Filter Criteria"));
    clear->setObjectName(QStringLiteral("MI_EasyRanking_ClearFilter"));
    ResultMenus::AddCopyItem(*m_popup, *m_grid);
    m_grid->SetPopupMenu(m_popup);
    m_filterGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_filterGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_filterGrid->viewport()->mapToGlobal(at)); });

    m_filterGrid->setItemDelegate(new CriterionDelegate(m_filterGrid));
    // Sized once before the first show; it is sized again on show and after each column sync, when
    // the heading may have grown.
    fitFilterGrid();

    connect(clear, &QAction::triggered, this, [this] {
        m_filterModel->ClearCriteria();
        RebuildQuery();
    });
    connect(m_limitRecords, &QCheckBox::toggled, this, [this](bool on) {
        m_limitValue->setEnabled(on);
        // While restoring or loading, a toggle only enables or disables the field: nothing is
        // written to the settings and no rebuild is posted.
        if (!storing())
            return;
        m_settings.LimitRecords = on;
        RebuildQuery();
    });
    connect(m_limitValue, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!storing())
            return;
        // The typed text is converted by ReadLimit before it is stored, so the setting never holds
        // raw text.
        m_settings.LimitValue = TasQuickQuerySettings::ReadLimit(text);
        RebuildQuery();
    });
    connect(m_autoUpdate, &QCheckBox::toggled, this, [this](bool on) {
        // Auto Update changes no query, so only the setting is stored and nothing is rebuilt.
        if (storing())
            m_settings.AutoUpdate = on;
    });
    connect(m_update, &QPushButton::clicked, this, &TEasyQueryFrame::RebuildQuery);
    connect(m_explorerRule, &QComboBox::currentIndexChanged, this, [this] {
        // Guarded by m_restoring alone, so rebuildExplorerCombo and ReopenResultQuery, which set
        // it while they change the combo, do not reload the value list or post a rebuild.
        if (!m_restoring)
            explorerRuleChosen();
    });
    connect(m_currentSelection, &QRadioButton::toggled, this, [this] {
        if (!m_restoring)
            RebuildQuery();
    });
    // A click moves the current row, which explorer() reads as the current literal.
    connect(m_valueList, &QAbstractItemView::clicked, this, [this] { RebuildQuery(); });
    connect(m_valueModel, &TasOpValueListModel::CheckChanged, this, [this] { RebuildQuery(); });
    connect(m_filterModel, &TasQuickQueryFilterModel::CriterionEdited, this, [this] { RebuildQuery(); });
    connect(m_filterGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TEasyQueryFrame::headingClicked);
    connect(m_filterGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click on any cell of the order row acts like a click on that column's heading.
        if (index.row() == TasQuickQueryFilterModel::OrderRow)
            headingClicked(index.column());
    });
    connect(m_grid, &TResultGrid::CaseActivated, this, [this](const QString& id) {
        // ActivateCase is an optional service and is called only when one is set.
        if (m_context.Services().ActivateCase)
            m_context.Services().ActivateCase(id);
    });
    // The two grids scroll sideways together and keep the same widths.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Skipped while syncFilterGrid copies the position itself.
        if (!m_syncing)
            m_filterGrid->horizontalScrollBar()->setValue(value);
    });
    connect(m_filterGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncing)
            m_grid->horizontalScrollBar()->setValue(value);
    });
    connect(m_grid, &TResultGrid::ColumnResized, this, [this] {
        if (!m_syncing)
            syncFilterGrid();
    });
    connect(m_filterGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Not while a criterion is being typed (its editor has the focus).
        const QWidget* focus = QApplication::focusWidget();
        // A criterion's editor lives inside the viewport, so a focus widget under the viewport
        // means an edit is in progress and widths are not copied to the result grid.
        if (!m_syncing && !(focus && m_filterGrid->viewport()->isAncestorOf(focus)))
            syncWidthsToResultGrid();
    });
}

TEasyQueryFrame::~TEasyQueryFrame()
{
    // Unregisters this frame from TasWorkerThreads, through which RebuildQuery posts, before the
    // widget goes away.
    TasWorkerThreads::Forget(this);
}

bool TEasyQueryFrame::storing() const
{
    // True only when this frame is not restoring and the context is not loading a project; the
    // widget handlers store settings only then.
    return !m_restoring && !m_context.Loading();
}

void TEasyQueryFrame::RebuildQuery()
{
    // Each post is one rebuild, run after the event being handled.
    if (!TasWorkerThreads::PostEvent(this, PmMessage::QuickQueryRebuild))
        QCoreApplication::postEvent(this, new TasWindowMessageEvent(PmMessage::QuickQueryRebuild, 0, 0));
}

bool TEasyQueryFrame::event(QEvent* event)
{
    // Only QuickQueryRebuild messages are taken and consumed here; every other event goes to
    // QWidget.
    if (const TasWindowMessageEvent* message = TasWindowMessageEvent::FromEvent(event);
        message && message->Message() == PmMessage::QuickQueryRebuild) {
        ApplyQuery();
        return true;
    }
    return QWidget::event(event);
}

TasQuickQueryExplorer TEasyQueryFrame::explorer() const
{
    TasQuickQueryExplorer explorer;
    // The rule number comes from the value model, which SetRule loaded, and is 0 whenever the
    // combo shows Op Explorer Off.
    explorer.Rule = m_explorerRule->currentIndex() > 0 ? m_valueModel->Rule() : 0;
    explorer.ExplorerMode = m_checkedItems->isChecked() ? TasQuickQueryExplorer::Mode::CheckedItems
                                                        : TasQuickQueryExplorer::Mode::CurrentSelection;
    const QModelIndex current = m_valueList->currentIndex();
    if (current.isValid()) {
        explorer.CurrentLiteral = m_valueModel->LiteralAt(current.row());
        // A selected row whose literal is empty counts as having no current value.
        explorer.HasCurrent = !explorer.CurrentLiteral.isEmpty();
    }
    explorer.CheckedLiterals = m_valueModel->CheckedLiterals();
    return explorer;
}

QString TEasyQueryFrame::BuildSql() const
{
    // A limit of -1 means no limit: with Top checked and 50 typed the builder gets 50; with Top
    // unchecked it gets -1 whatever the field holds.
    const qint64 limit = m_settings.LimitRecords ? qint64(m_settings.LimitValue) : -1;
    return TasQuickQueryBuilder::Build(m_context.SelectAllSql(), limit, m_filterModel->Columns(), explorer());
}

void TEasyQueryFrame::ApplyQuery()
{
    TasResultsDatabase* database = m_context.Database();
    if (!database || !database->IsOpen())
        return;
    // A criterion that forms no condition is marked on its cell; the grid
    // keeps the rows of the last query that was whole.
    if (m_filterModel->HasProblems() && m_grid->Model().columnCount() > 0) {
        UpdateCounters();
        return;
    }
    // Counts only rebuilds that reach the database, not those stopped by a closed table or a bad
    // criterion.
    ++m_rebuilds;
    // The scroll position is saved before the query replaces the grid's columns and is restored to
    // both grids afterwards.
    const int scroll = m_grid->horizontalScrollBar()->value();
    const QString sql = BuildSql();
    // Capture is off while the query is replaced, so the columns the reload produces do not
    // overwrite the saved layout.
    SuspendLayoutCapture();
    // A statement the database refuses shows the whole table, quietly.
    if (!m_grid->SetQuery(database, sql))
        m_grid->SetQuery(database, m_context.SelectAllSql());
    // Resumed with false, so no column sync happens here; ApplyColumnLayout does the sync once the
    // layout is applied.
    ResumeLayoutCapture(false);
    ApplyColumnLayout();
    m_grid->horizontalScrollBar()->setValue(scroll);
    m_filterGrid->horizontalScrollBar()->setValue(scroll);
    UpdateCounters();
}

void TEasyQueryFrame::UpdateCounters()
{
    // TotalRows is an optional callable in the context; without one the total shows 0.
    m_total->setText(QString::number(m_context.TotalRows ? m_context.TotalRows() : 0));
    m_current->setText(QString::number(m_grid->Model().TotalRows()));
}

void TEasyQueryFrame::headingClicked(int column)
{
    // Shift is read at the moment the click is handled, so Shift+click adds the column to the sort
    // instead of replacing it.
    const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    m_filterModel->ClickHeading(column, shift);
    RebuildQuery();
}

void TEasyQueryFrame::rebuildExplorerCombo()
{
    const QString previous = m_explorerRule->currentText();
    // The caller's restoring state is kept and put back afterwards, so a call made during a
    // restore leaves the flag set.
    const bool restoring = m_restoring;
    m_restoring = true;
    m_explorerRule->clear();
    m_explorerRule->addItem(ExplorerOff);
    const int rules = int(m_context.RuleKinds().size());
    // One item per rule kind, named Op_1 to Op_n after Op Explorer Off.
    for (int k = 1; k <= rules; ++k)
        m_explorerRule->addItem(QStringLiteral("Op_") + QString::number(k));
    const int found = m_explorerRule->findText(previous);
    // The earlier choice is found again by its text; with Op_3 chosen before and only two rule
    // kinds now, the combo falls back to index 0.
    m_explorerRule->setCurrentIndex(found >= 0 ? found : 0);
    m_restoring = restoring;
    // The list follows the rule chosen, with its values as they are now.
    const int rule = m_explorerRule->currentIndex();
    TasResultsDatabase* database = m_context.Database();
    if (rule == 0 || !database || !database->IsOpen())
        m_valueModel->Clear();
    else if (m_valueModel->Rule() == rule && m_valueModel->rowCount() > 0)
        m_valueModel->Refill();
    else
        m_valueModel->SetRule(database, rule);
}

void TEasyQueryFrame::explorerRuleChosen()
{
    const int rule = m_explorerRule->currentIndex();
    TasResultsDatabase* database = m_context.Database();
    if (rule > 0 && database && database->IsOpen())
        m_valueModel->SetRule(database, rule);
    else
        m_valueModel->Clear();
    RebuildQuery();
}

void TEasyQueryFrame::syncFilterGrid()
{
    const TasResultGridModel& model = m_grid->Model();
    const int columns = model.columnCount();
    // A result grid with one column or none leaves the filter columns already set untouched; only
    // a filter model with no columns yet takes such a layout.
    if (columns <= 1 && m_filterModel->columnCount() > 0)
        return;
    QStringList headings;
    for (int c = 0; c < columns; ++c)
        headings << model.Heading(c);
    // Set while widths, hidden states and scroll position are copied, so the filter grid's own
    // resize and scroll handlers do not copy them back.
    m_syncing = true;
    m_filterModel->SyncColumns(model.FieldNames(), headings);
    for (int c = 0; c < columns; ++c) {
        m_filterGrid->setColumnWidth(c, m_grid->columnWidth(c));
        m_filterGrid->setColumnHidden(c, m_grid->isColumnHidden(c));
    }
    m_filterGrid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
    m_syncing = false;
    // Fitted again afterwards, because the heading's height can change once it has columns.
    fitFilterGrid();
}

void TEasyQueryFrame::fitFilterGrid()
{
    // Rows as tall as the style draws a line of text and its editor (a
    // grid scaled to the screen's density may ask for more), under a
    // heading as tall as it is drawn now that it has columns.
    QLineEdit probe;
    probe.setFont(m_filterGrid->font());
    QHeaderView* rows = m_filterGrid->verticalHeader();
    // With a font 16 pixels high and an editor hint of 22, a row needs 24; a default section size
    // of 30 stays, because rows never shrink below it.
    const int styled = qMax(probe.sizeHint().height(), m_filterGrid->fontMetrics().height() + 8);
    const int row = qMax(rows->defaultSectionSize(), styled);
    if (rows->defaultSectionSize() != row)
        rows->setDefaultSectionSize(row);
    QHeaderView* heading = m_filterGrid->horizontalHeader();
    const int headingHeight = qMax(heading->sizeHint().height(), heading->fontMetrics().height() + 8);
    // Heading, then RowCount rows, then the frame above and below; with a heading and rows 24 high
    // and a frame of 1 this gives 24 + RowCount × 24 + 2.
    const int height = headingHeight + TasQuickQueryFilterModel::RowCount * row + 2 * m_filterGrid->frameWidth();
    // The height is set only when it differs, which avoids needless relayouts.
    if (m_filterGrid->minimumHeight() != height || m_filterGrid->maximumHeight() != height)
        m_filterGrid->setFixedHeight(height);
}

void TEasyQueryFrame::syncWidthsToResultGrid()
{
    // Widths are copied only when both grids have the same column count, since index c must mean
    // the same column in both.
    if (m_filterModel->columnCount() != m_grid->Model().columnCount())
        return;
    m_syncing = true;
    for (int c = 0; c < m_filterModel->columnCount(); ++c) {
        m_grid->setColumnWidth(c, m_filterGrid->columnWidth(c));
        m_grid->setColumnHidden(c, m_filterGrid->isColumnHidden(c));
    }
    m_syncing = false;
}

void TEasyQueryFrame::restoreFilterFromSnapshot()
{
    QVector<TasQuickQueryColumn> columns = m_filterModel->Columns();
    for (int i = 0; i < columns.size(); ++i) {
        // value() gives default properties for an index past the saved columns, so such columns
        // get the default order and criterion.
        const TDBGridColumnVisualProperties saved = m_settings.Table.Columns.value(i);
        TasQuickQueryBuilder::RestoreOrder(columns[i], saved.Order);
        columns[i].Criterion = saved.Filter;
    }
    m_filterModel->SetColumns(columns);
}

void TEasyQueryFrame::refreshGrid()
{
    // A grid without an open model has no statement to refresh, so the full query is built
    // instead.
    if (!m_grid->Model().IsOpen()) {
        ApplyQuery();
        return;
    }
    // An open grid is refreshed in place; the SQL is not rebuilt.
    m_grid->Refresh();
    UpdateCounters();
}

void TEasyQueryFrame::SuspendLayoutCapture()
{
    m_settings.Table.CapturingEnabled = false;
}

void TEasyQueryFrame::ResumeLayoutCapture(bool created)
{
    m_settings.Table.CapturingEnabled = true;
    // Only a grid that has just created its columns makes the filter grid follow.
    if (created)
        syncFilterGrid();
}

void TEasyQueryFrame::CloseResultQuery()
{
    // The explorer's values stay: a save closes the table and reopens it,
    // and the user's choice of rule and values goes on with it.
    m_grid->Close();
}

void TEasyQueryFrame::ReopenResultQuery()
{
    TasResultsDatabase* database = m_context.Database();
    const bool open = database && database->IsOpen();
    const int rule = m_explorerRule->currentIndex();
    const int current = m_valueList->currentIndex().row();
    // The explorer's values are kept only when the database is open, a rule is chosen, the value
    // model already holds that rule and Refill succeeds; the current row comes back if it is still
    // in range.
    if (open && rule > 0 && m_valueModel->Rule() == rule && m_valueModel->Refill()) {
        if (current >= 0 && current < m_valueModel->rowCount())
            m_valueList->setCurrentIndex(m_valueModel->index(current, 0));
    } else {
        m_valueModel->Clear();
        const bool restoring = m_restoring;
        // The combo returns to Off under m_restoring, so explorerRuleChosen does not post a
        // rebuild.
        m_restoring = true;
        m_explorerRule->setCurrentIndex(0);
        m_restoring = restoring;
    }
    if (open) {
        const QString sql = BuildSql();
        // An empty statement is replaced by a select of every OpResult row, and a refused one by
        // the context's select-all statement.
        if (!m_grid->SetQuery(database, sql.isEmpty() ? QStringLiteral("Select cb.* FROM OpResult cb") : sql))
            m_grid->SetQuery(database, m_context.SelectAllSql());
    } else {
        m_grid->Close();
    }
    // Returns early when the grid stayed closed.
    ApplyColumnLayout();
}

void TEasyQueryFrame::ApplyColumnLayout()
{
    // Nothing is applied while the context is closing or the grid has no open model.
    if (m_context.Closing() || !m_grid->Model().IsOpen())
        return;
    m_grid->ApplyColumnLayout(&m_context.Lookup(), m_context.RuleAliases(), m_context.StringColumnWidth());
    syncFilterGrid();
}

void TEasyQueryFrame::SetStatColumnVisible(const QString& field, bool visible)
{
    m_grid->SetFieldVisible(field, visible);
    const int column = m_grid->Model().ColumnOfField(field);
    // The filter column is hidden only when the field's column exists in the filter model too.
    if (column >= 0 && column < m_filterModel->columnCount())
        m_filterGrid->setColumnHidden(column, !visible);
}

void TEasyQueryFrame::RestoreViewSettings()
{
    // Set while the widgets are filled in, so their handlers neither write back into m_settings
    // nor post rebuilds.
    m_restoring = true;
    m_limitRecords->setChecked(m_settings.LimitRecords);
    m_limitValue->setText(QString::number(m_settings.LimitValue));
    m_limitValue->setEnabled(m_settings.LimitRecords);
    m_autoUpdate->setChecked(m_settings.AutoUpdate);
    m_restoring = false;
    // The order matters: the filter model needs its columns before restoreFilterFromSnapshot fills
    // orders and criteria by index, and one rebuild is posted at the end.
    syncFilterGrid();
    restoreFilterFromSnapshot();
    ApplyColumnLayout();
    RebuildQuery();
}

void TEasyQueryFrame::AutoRefresh()
{
    if (m_settings.AutoUpdate)
        refreshGrid();
}

void TEasyQueryFrame::LookupChanged()
{
    m_grid->Model().LookupChanged();
}

void TEasyQueryFrame::ResetSettings()
{
    // The capture flag survives the reset, so a suspend and resume pair that is under way stays
    // consistent.
    const bool capturing = m_settings.Table.CapturingEnabled;
    m_settings = TasQuickQuerySettings();
    m_settings.Table.CapturingEnabled = capturing;
    m_filterModel->SetColumns({});
    m_valueModel->Clear();
}

void TEasyQueryFrame::ReadSettings(const TasKeyValueReader& keys)
{
    ReadSettingsAt(keys, m_prefix);
}

void TEasyQueryFrame::ReadSettingsAt(const TasKeyValueReader& keys, const QString& prefix)
{
    // Only m_settings changes here; the widgets follow when RestoreViewSettings runs.
    m_settings.Load(keys, prefix);
}

void TEasyQueryFrame::WriteSettings(TasKeyValueList& keys) const
{
    WriteSettingsAt(keys, m_prefix);
}

void TEasyQueryFrame::WriteSettingsAt(TasKeyValueList& keys, const QString& prefix) const
{
    // The filter grid's orders and criteria go into the layout; a layout
    // that has not recorded the grid's columns yet takes them as they are
    // now, so that no criterion is lost.
    TasQuickQuerySettings settings = m_settings;
    const QVector<TasQuickQueryColumn>& columns = m_filterModel->Columns();
    // With no saved columns and five filter columns, the layout is resized to five and takes the
    // grid's current widths; when the counts already match, the saved widths stay.
    if (settings.Table.Columns.size() != columns.size()) {
        settings.Table.Columns.resize(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            settings.Table.Columns[i].ColumnWidth = m_grid->columnWidth(i);
    }
    for (int i = 0; i < columns.size(); ++i) {
        settings.Table.Columns[i].Order = TasQuickQueryBuilder::SavedOrder(columns[i]);
        settings.Table.Columns[i].Filter = columns[i].Criterion;
    }
    settings.Save(keys, prefix);
}

void TEasyQueryFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On each show the filter grid is refitted, the counters are refreshed and the rule combo is
    // rebuilt from the current rule kinds before an optional refresh.
    fitFilterGrid();
    UpdateCounters();
    rebuildExplorerCombo();
    if (m_settings.AutoUpdate)
        refreshGrid();
}

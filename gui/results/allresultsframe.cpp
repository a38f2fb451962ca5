/*
 * Shows every results row in a grid, optionally sorted by one column chosen by clicking its
 * heading. The sort field and direction are frame state, saved with the column snapshot under
 * Prefix. Each sort change rebuilds the SQL in sortedSql and reopens the query rather than sorting
 * inside the view. RowCountChanged is emitted whenever the query is closed or reopened, but after
 * a refresh only when the count changed.
 */
#include "gui/results/allresultsframe.h"

#include "gui/results/resultgrid.h"
#include "gui/results/resultmenus.h"
#include "gui/results/resultviewcontext.h"
#include "project/keyvaluelist.h"
#include "project/keyvaluereader.h"
#include "results/quickquerybuilder.h"
#include "results/resultsdatabase.h"

#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

TAllResultsFrame::TAllResultsFrame(TasResultViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("AllResultsFrame"));
    m_grid = new TResultGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid_AllResults"));
    m_grid->SetLookup(&m_context.Lookup());
    // The grid records its column layout into m_snapshot, which ReadSettings and WriteSettings
    // load and save.
    m_grid->SetSnapshot(&m_snapshot);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PM_AllResults"));
    ResultMenus::AddExportItems(*m_popup, *m_grid, m_context, "ExportTableToExcel1", "ExportTableToTextFile2",
                                QStringLiteral("All Results"));
    ResultMenus::AddCopyItem(*m_popup, *m_grid);
    m_grid->SetPopupMenu(m_popup);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    connect(m_grid, &TResultGrid::CaseActivated, this, [this](const QString& id) {
        if (m_context.Services().ActivateCase)
            m_context.Services().ActivateCase(id);
    });
    // Heading clicks drive an SQL Order By through headingClicked instead of a sort in the view.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TAllResultsFrame::headingClicked);
}

namespace {

const QString SortFieldKey = QStringLiteral("SortField");
const QString SortDescendingKey = QStringLiteral("SortDescending");

} // namespace

void TAllResultsFrame::headingClicked(int column)
{
    const QStringList fields = m_grid->Model().FieldNames();
    if (column < 0 || column >= fields.size())
        return;
    const QString& field = fields[column];
    // Case is ignored. Clicking "Score" first sorts ascending; clicking it again flips to
    // descending, and a third click gives again && !true, i.e. ascending. Any other column starts
    // ascending.
    const bool again = field.compare(m_sortField, Qt::CaseInsensitive) == 0;
    SortBy(field, again && !m_sortDescending);
}

void TAllResultsFrame::SortBy(const QString& field, bool descending)
{
    m_sortField = field;
    m_sortDescending = descending;
    ReopenResultQuery();
}

QString TAllResultsFrame::sortedSql(TasResultsDatabase& database) const
{
    // The database's own all-results statement is preferred; the context's select-all is used when
    // it has none.
    const QString base = database.AllResultsSql().isEmpty() ? m_context.SelectAllSql() : database.AllResultsSql();
    // Only a column of the table: a layout from another setup may name one
    // that is gone.
    if (m_sortField.isEmpty() || !database.Schema().ColumnNames().contains(m_sortField, Qt::CaseInsensitive))
        return base;
    TasQuickQueryColumn column;
    column.FieldName = m_sortField;
    // The column name is written by TasQuickQueryBuilder::ColumnName; descending adds " DESC",
    // ascending adds nothing.
    return base + QStringLiteral(" Order By ") + TasQuickQueryBuilder::ColumnName(column)
        + (m_sortDescending ? QStringLiteral(" DESC") : QString());
}

void TAllResultsFrame::showSortMark()
{
    QHeaderView* header = m_grid->horizontalHeader();
    // The mark is hidden when the sort field is empty or not among the open query's columns.
    const int column = m_sortField.isEmpty() ? -1 : m_grid->Model().ColumnOfField(m_sortField);
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

qint64 TAllResultsFrame::RowCount() const
{
    return m_grid->Model().TotalRows();
}

void TAllResultsFrame::RefreshGrid()
{
    if (!m_grid->Model().IsOpen()) {
        ReopenResultQuery();
        return;
    }
    // Counting before and after keeps the signal to refreshes that actually changed the row count.
    const qint64 before = RowCount();
    m_grid->Refresh();
    if (RowCount() != before)
        emit RowCountChanged();
}

void TAllResultsFrame::SuspendLayoutCapture()
{
    m_snapshot.CapturingEnabled = false;
}

void TAllResultsFrame::ResumeLayoutCapture(bool)
{
    m_snapshot.CapturingEnabled = true;
}

void TAllResultsFrame::CloseResultQuery()
{
    m_grid->Close();
    emit RowCountChanged();
}

void TAllResultsFrame::ReopenResultQuery()
{
    // SetQuery's result is not checked here.
    TasResultsDatabase* database = m_context.Database();
    // Errors are swallowed: the grid stays empty.
    if (database && database->IsOpen())
        m_grid->SetQuery(database, sortedSql(*database));
    else
        m_grid->Close();
    ApplyColumnLayout();
    // The layout and sort mark are redone after every reopen, including after a close; the signal
    // fires even when the count is unchanged.
    showSortMark();
    emit RowCountChanged();
}

void TAllResultsFrame::ApplyColumnLayout()
{
    if (m_context.Closing() || !m_grid->Model().IsOpen())
        return;
    m_grid->ApplyColumnLayout(&m_context.Lookup(), m_context.RuleAliases(), m_context.StringColumnWidth());
}

void TAllResultsFrame::SetStatColumnVisible(const QString& field, bool visible)
{
    m_grid->SetFieldVisible(field, visible);
}

void TAllResultsFrame::RestoreViewSettings()
{
    ApplyColumnLayout();
}

void TAllResultsFrame::AutoRefresh()
{
    // Hidden frames are skipped; showEvent refreshes the grid once the frame appears.
    if (isVisible())
        RefreshGrid();
}

void TAllResultsFrame::LookupChanged()
{
    m_grid->Model().LookupChanged();
}

void TAllResultsFrame::ResetSettings()
{
    // Capture follows the current Suspend/Resume state, so it survives the snapshot reset.
    const bool capturing = m_snapshot.CapturingEnabled;
    m_snapshot.Reset();
    m_snapshot.CapturingEnabled = capturing;
    m_sortField.clear();
    m_sortDescending = false;
}

void TAllResultsFrame::ReadSettings(const TasKeyValueReader& keys)
{
    m_snapshot.Load(keys, QLatin1String(Prefix));
    m_sortField = keys.Get(QLatin1String(Prefix) + SortFieldKey);
    // Only the text "1" means descending; any other value sorts ascending.
    m_sortDescending = keys.Get(QLatin1String(Prefix) + SortDescendingKey) == QLatin1String("1");
}

void TAllResultsFrame::WriteSettings(TasKeyValueList& keys) const
{
    m_snapshot.Save(keys, QLatin1String(Prefix));
    // Without a sort field the sort keys are not written at all; the snapshot is still saved.
    if (m_sortField.isEmpty())
        return;
    keys.SetValue(QLatin1String(Prefix) + SortFieldKey, m_sortField);
    keys.SetBool(QLatin1String(Prefix) + SortDescendingKey, m_sortDescending);
}

void TAllResultsFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RefreshGrid();
}

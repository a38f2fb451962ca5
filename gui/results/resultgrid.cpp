/*
 * The grid view over TasResultGridModel. The constructor sets up whole-row extended selection, no
 * editing and fixed row heights, and sends every header resize to capture, which hands the widths
 * to the snapshot if one is set. SetQuery and Refresh pass the statement to the model; Refresh
 * reselects the earlier rows by ID, but only when the rerun moved them. ApplyColumnLayout and
 * SetFieldVisible raise the snapshot's Applying flag around their own column changes and then put
 * back its earlier value. SelectionText builds the clipboard text from the sorted selected rows
 * and the visible columns in on-screen order.
 */
#include "gui/results/resultgrid.h"

#include "results/dbgridvisualsnapshot.h"
#include "results/resultsdatabase.h"
#include "results/resultschema.h"
#include "results/statlookup.h"
#include "results/tabseparatedtext.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace {

// Selections larger than this are not carried over a refresh by ID.
constexpr int MaxKeptSelection = 1000;

} // namespace

TResultGrid::TResultGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(this)
{
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setAlternatingRowColors(false);
    // Fixed row heights: a view over a million rows must not measure them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(TDBGridVisualSnapshot::DefaultRowHeight);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This fires for every section resize, including those made by setColumnWidth and
    // setColumnHidden inside this class, so capture runs before ColumnResized is emitted each
    // time.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        capture();
        emit ColumnResized();
    });
    // The double-clicked row's ID comes from IdText, so a row without an ID reports an empty
    // string.
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit CaseActivated(IdText(index.row())); });
}

bool TResultGrid::SetQuery(TasResultsDatabase* database, const QString& sql)
{
    // The locale is set before the statement runs, so the first rows read are already formatted;
    // with a null database the model keeps its earlier locale.
    if (database)
        m_model.SetLocale(database->ValueFormat().Locale());
    return m_model.SetQuery(database, sql);
}

bool TResultGrid::Refresh()
{
    // Rows keep their places when they only came at the end; a sorted
    // statement may move them, so the selection follows the IDs.
    const QModelIndexList selected = selectionModel()->selectedRows();
    QVector<qint64> ids;
    qint64 currentId = -1;
    // haveCurrent is true only when there is a current index and the model gives an ID for its
    // row; otherwise currentId stays -1.
    bool haveCurrent = currentIndex().isValid() && m_model.IdAt(currentIndex().row(), currentId);
    // A selection of more than 1000 rows keeps no IDs. Any row still selected after the rerun then
    // counts as moved, so that selection is cleared and only the current row is put back.
    if (selected.size() <= MaxKeptSelection)
        for (const QModelIndex& index : selected) {
            qint64 id = 0;
            if (m_model.IdAt(index.row(), id))
                ids.append(id);
        }
    // Remembered so the current cell returns to the same column in its new row; column 0 when
    // there was no current cell.
    const int currentColumn = currentIndex().isValid() ? currentIndex().column() : 0;
    const bool refreshed = m_model.Refresh();
    // Nothing to restore after a failed rerun, or when there was neither a kept selection nor a
    // current row with an ID.
    if (!refreshed || (ids.isEmpty() && !haveCurrent))
        return refreshed;
    bool moved = false;
    // Example: IDs 7 and 9 were selected, and after the rerun the selected rows hold 7 and 12.
    // Because 12 is not among the kept IDs, the selection is rebuilt. When the same IDs are still
    // selected and the current ID is unchanged, the view is left untouched.
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        qint64 id = 0;
        if (!m_model.IdAt(index.row(), id) || !ids.contains(id))
            moved = true;
    }
    qint64 nowCurrent = -1;
    if (haveCurrent && (!currentIndex().isValid() || !m_model.IdAt(currentIndex().row(), nowCurrent)
                        || nowCurrent != currentId))
        moved = true;
    if (!moved)
        return refreshed;
    // Each kept ID that is still in the result gets its whole row selected, first to last column;
    // IDs where RowOfId gives -1 are dropped. ClearAndSelect replaces whatever selection the
    // model's rerun left.
    QItemSelection selection;
    for (qint64 id : std::as_const(ids))
        if (const int row = m_model.RowOfId(id); row >= 0)
            selection.select(m_model.index(row, 0), m_model.index(row, m_model.columnCount() - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without disturbing the selection just made.
    if (haveCurrent)
        if (const int row = m_model.RowOfId(currentId); row >= 0)
            selectionModel()->setCurrentIndex(m_model.index(row, currentColumn), QItemSelectionModel::NoUpdate);
    return refreshed;
}

void TResultGrid::Close()
{
    m_model.Close();
}

void TResultGrid::capture()
{
    // Without a snapshot, or before a statement has given columns, nothing is recorded.
    if (!m_snapshot || m_model.columnCount() == 0)
        return;
    // A hidden column keeps the width it had.
    QVector<int> widths;
    // A hidden column's own width reads 0, so its saved width is used, or the header default when
    // the snapshot has no entry for it. Example: with column 1 hidden and no saved entry, widths
    // might be [50, 80, 95].
    for (int c = 0; c < m_model.columnCount(); ++c)
        widths << (isColumnHidden(c) ? (c < m_snapshot->Columns.size() ? m_snapshot->Columns[c].ColumnWidth
                                                                         : horizontalHeader()->defaultSectionSize())
                                     : columnWidth(c));
    // Rows all share one fixed height, so the header's default section size is the row height.
    m_snapshot->Capture(verticalHeader()->defaultSectionSize(), widths);
}

void TResultGrid::ApplyColumnLayout(const TasStatLookup* lookup, const QStringList& aliases, int stringWidth)
{
    QHash<QString, QString> headings;
    // Aliases are matched to rule columns by position from one: aliases[0] heads
    // RuleColumnName(1). Blank or whitespace-only aliases keep the model's own heading.
    for (int k = 1; k <= aliases.size(); ++k)
        if (!aliases[k - 1].trimmed().isEmpty())
            headings.insert(TasResultSchema::RuleColumnName(k), aliases[k - 1].trimmed());
    m_model.SetHeadings(headings);
    const int columns = m_model.columnCount();
    // Hiding a column resizes it: nothing here is the user's resizing.
    const bool applying = m_snapshot && m_snapshot->Applying;
    if (m_snapshot)
        m_snapshot->Applying = true;
    // Only columns the lookup knows have their visibility set. Other columns keep their hidden
    // state, and with no lookup none changes.
    for (int c = 0; c < columns; ++c)
        if (const TasStatLookup::Entry* entry = lookup ? lookup->Find(m_model.FieldName(c)) : nullptr)
            setColumnHidden(c, !entry->Visible);
    // A ready snapshot supplies the row height (at least 8) and the widths, for as many columns as
    // both have. Otherwise the field decides: rule columns get stringWidth, ID in any case gets
    // 50, and the rest get max(80, heading hint + 16). For example, a hint of 90 gives 106 and a
    // hint of 40 gives 80.
    if (m_snapshot && m_snapshot->Ready) {
        verticalHeader()->setDefaultSectionSize(qMax(8, m_snapshot->RowHeight));
        for (int c = 0; c < columns && c < m_snapshot->Columns.size(); ++c)
            setColumnWidth(c, m_snapshot->Columns[c].ColumnWidth);
    } else {
        for (int c = 0; c < columns; ++c) {
            const QString field = m_model.FieldName(c);
            if (TasResultSchema::RuleNumberOf(field) > 0)
                setColumnWidth(c, stringWidth);
            else if (field.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                setColumnWidth(c, IdColumnWidth);
            else // wide enough for the heading and a sort mark
                setColumnWidth(c, qMax(DefaultColumnWidth, horizontalHeader()->sectionSizeHint(c) + SortMarkRoom));
        }
    }
    if (m_snapshot)
        m_snapshot->Applying = applying;
}

void TResultGrid::SetFieldVisible(const QString& field, bool visible)
{
    const int column = m_model.ColumnOfField(field);
    // A field that the current statement does not have is ignored.
    if (column < 0)
        return;
    // The flag is raised the same way as in ApplyColumnLayout, so showing or hiding a column here
    // is not recorded as the user's resizing.
    const bool applying = m_snapshot && m_snapshot->Applying;
    if (m_snapshot)
        m_snapshot->Applying = true;
    setColumnHidden(column, !visible);
    if (m_snapshot)
        m_snapshot->Applying = applying;
}

QString TResultGrid::IdText(int row) const
{
    qint64 id = 0;
    return m_model.IdAt(row, id) ? QString::number(id) : QString();
}

QString TResultGrid::SelectionText() const
{
    QVector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // With no selected rows the current row alone is copied. Sorting puts rows in model order,
    // whatever order they were clicked in.
    if (rows.isEmpty() && currentIndex().isValid())
        rows << currentIndex().row();
    std::sort(rows.begin(), rows.end());
    QVector<int> columns;
    QStringList headings;
    // Columns follow the header's visual order, so the text matches columns the user dragged into
    // a new order; hidden columns are skipped.
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int c = horizontalHeader()->logicalIndex(visual);
        if (isColumnHidden(c))
            continue;
        columns << c;
        headings << m_model.Heading(c);
    }
    QVector<QStringList> texts;
    texts.reserve(rows.size());
    for (int row : std::as_const(rows)) {
        QStringList cells;
        for (int c : std::as_const(columns))
            cells << m_model.data(m_model.index(row, c)).toString();
        texts.append(cells);
    }
    return TasTabSeparatedText::Table(headings, texts);
}

void TResultGrid::CopySelection() const
{
    // An empty grid copies nothing and leaves the clipboard as it was.
    if (m_model.rowCount() == 0)
        return;
    // Building the text reads every selected row, so a wait cursor is shown; it is restored before
    // the clipboard is set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = SelectionText();
    QApplication::restoreOverrideCursor();
    QApplication::clipboard()->setText(text);
}

void TResultGrid::keyPressEvent(QKeyEvent* event)
{
    // Handled before QTableView sees the key, so Ctrl+C copies whole rows with headings rather
    // than a single cell.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TResultGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // With no menu set, a right-click shows nothing.
    if (m_popup)
        m_popup->popup(event->globalPos());
}

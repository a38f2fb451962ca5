/*
 * Exposes the Quick Query columns as a two-row Qt table model. Row OrderRow shows each column's
 * OrderText, row CriterionRow holds its editable Criterion, and the horizontal header shows the
 * heading with a sort arrow. SyncColumns rebuilds the columns from the result grid and carries
 * each column's order and criterion over. It resets the model only when the column count changes;
 * otherwise changedAll repaints every cell and heading. Heading clicks hand the sort bookkeeping
 * to TasQuickQueryBuilder::ClickHeading and emit SortChanged, and criterion edits pass through
 * setData and emit CriterionEdited.
 */
#include "results/quickqueryfiltermodel.h"

#include <algorithm>

TasQuickQueryFilterModel::TasQuickQueryFilterModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TasQuickQueryFilterModel::SetColumns(const QVector<TasQuickQueryColumn>& columns)
{
    // A full reset is needed because the column count may differ, so views must drop their indexes
    // and ask columnCount again.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void TasQuickQueryFilterModel::SyncColumns(const QStringList& fieldNames, const QStringList& headings)
{
    QVector<TasQuickQueryColumn> columns(fieldNames.size());
    for (int i = 0; i < fieldNames.size(); ++i) {
        TasQuickQueryColumn& column = columns[i];
        const QString& field = fieldNames[i];
        // old points into m_columns, which is not touched until the loop ends, so the pointer
        // stays valid while the new vector is filled.
        const TasQuickQueryColumn* old = nullptr;
        if (!field.isEmpty()) {
            // Named fields match case-insensitively anywhere in the old vector, and the first
            // match wins. For example, old [Price, Size] and new [size, price] give new column 0
            // the order and criterion Size had.
            for (const TasQuickQueryColumn& candidate : std::as_const(m_columns))
                if (candidate.FieldName.compare(field, Qt::CaseInsensitive) == 0) {
                    old = &candidate;
                    break;
                }
        } else if (i < m_columns.size() && m_columns[i].FieldName.isEmpty()) {
            // An unnamed field keeps only the old column at the same position, and only if that
            // column was unnamed too.
            old = &m_columns[i];
        }
        if (old)
            column = *old;
        // FieldName and Heading are always overwritten, so only the other fields carry over. A
        // column with no match starts default-constructed.
        column.FieldName = field;
        // A missing heading falls back to the field name.
        column.Heading = headings.value(i, field);
    }
    // With an equal count the columns are swapped in place and only change signals go out, so
    // views keep their state. A different count needs the reset in SetColumns.
    if (columns.size() == m_columns.size()) {
        m_columns = columns;
        changedAll();
        return;
    }
    SetColumns(columns);
}

void TasQuickQueryFilterModel::changedAll()
{
    // With no columns the index calls below would be invalid, so nothing is emitted.
    if (m_columns.isEmpty())
        return;
    // Covers both rows and all columns; for example, 3 columns give the range (0,0) to (1,2).
    emit dataChanged(index(0, 0), index(RowCount - 1, int(m_columns.size()) - 1));
    emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

void TasQuickQueryFilterModel::ClickHeading(int column, bool shift)
{
    // Out-of-range clicks never reach the builder.
    if (column < 0 || column >= m_columns.size())
        return;
    TasQuickQueryBuilder::ClickHeading(m_columns, column, shift);
    // The builder may renumber the orders and marks of several columns, so every cell and heading
    // is refreshed.
    changedAll();
    emit SortChanged();
}

void TasQuickQueryFilterModel::ClearCriteria()
{
    for (TasQuickQueryColumn& column : m_columns)
        column.Criterion.clear();
    // Only the criterion row changed, but all cells are refreshed, and CriterionEdited is not
    // emitted.
    changedAll();
}

QString TasQuickQueryFilterModel::HeadingText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const TasQuickQueryColumn& c = m_columns[column];
    // Ascending adds an up triangle and Descending a down triangle. Any other mark shows the bare
    // heading.
    switch (c.Mark) {
    case TasSortMark::Ascending:
        return c.Heading + QStringLiteral(" \u25B2");
    case TasSortMark::Descending:
        return c.Heading + QStringLiteral(" \u25BC");
    default:
        return c.Heading;
    }
}

bool TasQuickQueryFilterModel::HasProblems() const
{
    // Stops at the first column whose criterion yields a non-empty problem text.
    return std::any_of(m_columns.begin(), m_columns.end(), [](const TasQuickQueryColumn& column) {
        return !TasQuickQueryBuilder::CriterionProblem(column.Criterion).isEmpty();
    });
}

int TasQuickQueryFilterModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invalid root has rows.
    return parent.isValid() ? 0 : RowCount;
}

int TasQuickQueryFilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TasQuickQueryFilterModel::data(const QModelIndex& index, int role) const
{
    // checkIndex rejects indexes from other models, out-of-range rows or columns, and child
    // indexes, so m_columns[index.column()] below is in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TasQuickQueryColumn& column = m_columns[index.column()];
    // Display and edit give the same text: OrderText in the order row and Criterion in the
    // criterion row.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.row() == OrderRow ? column.OrderText : column.Criterion;
    // An invalid QVariant is returned for a valid or empty criterion, so no tool tip appears.
    if ((role == ProblemRole || role == Qt::ToolTipRole) && index.row() == CriterionRow) {
        const QString problem = TasQuickQueryBuilder::CriterionProblem(column.Criterion);
        return problem.isEmpty() ? QVariant() : QVariant(problem);
    }
    if (role == Qt::TextAlignmentRole && index.row() == OrderRow)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

bool TasQuickQueryFilterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the criterion row under EditRole is writable, which matches flags().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || index.row() != CriterionRow || role != Qt::EditRole)
        return false;
    QString& criterion = m_columns[index.column()].Criterion;
    const QString text = value.toString();
    // Unchanged text reports success without signals, so closing an editor with no edit does not
    // trigger CriterionEdited.
    if (criterion == text)
        return true;
    criterion = text;
    emit dataChanged(index, index);
    emit CriterionEdited(index.column());
    return true;
}

QVariant TasQuickQueryFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return HeadingText(section);
    // Lets a view read the raw mark as an int and draw it itself.
    if (role == SortMarkRole)
        return int(m_columns[section].Mark);
    return {};
}

Qt::ItemFlags TasQuickQueryFilterModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.row() == CriterionRow)
        flags |= Qt::ItemIsEditable;
    return flags;
}

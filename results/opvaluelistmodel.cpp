/*
 * Presents the distinct values of one Op_<rule> column of OpResult as a table with a check-box
 * column and a value column. SetRule and Refill run inside a model reset: they open or refresh the
 * row source and cap its row count at the largest int. data, ValueAt and LiteralAt then read rows
 * from that source on demand. Checks are stored as the values' SQL literals, not as row numbers.
 * They therefore follow the values through a refresh and are dropped only by a rule change, Clear
 * or ClearChecks.
 */
#include "results/opvaluelistmodel.h"

#include "results/resultsdatabase.h"

#include <limits>

TasOpValueListModel::TasOpValueListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QString TasOpValueListModel::ValuesSql(int rule)
{
    // Each row selects the value and SQLite's quote() of it, the literal form, so a text a'b comes
    // back as 'a''b'. Rows are ordered by the value.
    const QString column = QStringLiteral("Op_") + QString::number(rule);
    return QStringLiteral("Select DISTINCT ") + column + QLatin1String(", quote(") + column
        + QLatin1String(") FROM OpResult ORDER BY ") + column;
}

bool TasOpValueListModel::SetRule(TasResultsDatabase* database, int rule)
{
    beginResetModel();
    // Checks belong to the old rule's values; calling again with the same rule keeps them.
    if (rule != m_rule)
        m_checked.clear();
    m_rule = rule;
    bool opened = true;
    // Rule 0 or a null database closes the source, which leaves the list empty.
    if (rule > 0 && database)
        opened = m_source.Open(database, ValuesSql(rule));
    else
        m_source.Close();
    // Row counts above the int range are clipped, since Qt models count rows in int.
    m_rows = m_source.IsOpen() ? int(qMin<qint64>(m_source.RowCount(), std::numeric_limits<int>::max())) : 0;
    endResetModel();
    // Rule 0 counts as success with an empty list; any other rule needs both a successful open and
    // an open source.
    return opened && (rule == 0 || m_source.IsOpen());
}

bool TasOpValueListModel::Refill()
{
    beginResetModel();
    const bool refilled = m_source.Refresh();
    m_rows = m_source.IsOpen() ? int(qMin<qint64>(m_source.RowCount(), std::numeric_limits<int>::max())) : 0;
    endResetModel();
    return refilled;
}

void TasOpValueListModel::Clear()
{
    beginResetModel();
    m_source.Close();
    m_rule = 0;
    m_rows = 0;
    m_checked.clear();
    endResetModel();
}

QString TasOpValueListModel::ValueAt(int row) const
{
    const TasResultRow* values = row >= 0 && row < m_rows ? m_source.Row(row) : nullptr;
    // Column 0 holds the value and column 1 its literal; a row the source cannot give yields empty
    // text.
    return values && !values->isEmpty() ? m_source.CellText(values->at(0)) : QString();
}

QString TasOpValueListModel::LiteralAt(int row) const
{
    const TasResultRow* values = row >= 0 && row < m_rows ? m_source.Row(row) : nullptr;
    return values && values->size() > 1 ? m_source.CellText(values->at(1)) : QString();
}

bool TasOpValueListModel::IsChecked(int row) const
{
    const QString literal = LiteralAt(row);
    // An empty literal never counts as checked, so unreadable rows show unchecked.
    return !literal.isEmpty() && m_checked.contains(literal);
}

void TasOpValueListModel::SetChecked(int row, bool checked)
{
    const QString literal = LiteralAt(row);
    // Rows without a literal cannot be checked, and setting the state a row already has emits
    // nothing.
    if (literal.isEmpty() || m_checked.contains(literal) == checked)
        return;
    if (checked)
        m_checked.append(literal);
    else
        m_checked.removeAll(literal);
    // dataChanged repaints the check cell in views; CheckChanged tells other listeners which row
    // changed and to what.
    emit dataChanged(index(row, CheckColumn), index(row, CheckColumn));
    emit CheckChanged(row, checked);
}

void TasOpValueListModel::ClearChecks()
{
    m_checked.clear();
    if (m_rows > 0)
        emit dataChanged(index(0, CheckColumn), index(m_rows - 1, CheckColumn));
}

int TasOpValueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TasOpValueListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TasOpValueListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (index.column() == CheckColumn) {
        if (role == Qt::CheckStateRole)
            return IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole)
        return ValueAt(index.row());
    return {};
}

bool TasOpValueListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || index.column() != CheckColumn || role != Qt::CheckStateRole)
        return false;
    // Any state other than Checked, PartiallyChecked included, unchecks the row.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant TasOpValueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section == CheckColumn)
        return QString();
    if (section == ValueColumn)
        return m_rule > 0 ? QVariant(QStringLiteral("Op_") + QString::number(m_rule)) : QVariant(QString());
    return {};
}

Qt::ItemFlags TasOpValueListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == CheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

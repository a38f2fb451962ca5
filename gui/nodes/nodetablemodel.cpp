/*
 * Keeps a copy of a node list and shows it as a flat two-column table of name and address, with
 * the port under PortRole. Only SetNodes replaces the rows, and it replaces all of them inside a
 * model reset, so attached views re-read everything. Key and RowOfKey translate between row
 * numbers and node names.
 */
#include "gui/nodes/nodetablemodel.h"

TasNodeTableModel::TasNodeTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TasNodeTableModel::SetNodes(const QList<TasNetworkNodeInfo>& nodes)
{
    beginResetModel();
    m_nodes = nodes;
    endResetModel();
}

QString TasNodeTableModel::Key(int row) const
{
    // Any row outside the list, including the -1 that RowOfKey returns, gives an empty string.
    return row >= 0 && row < m_nodes.size() ? m_nodes.at(row).Name : QString();
}

int TasNodeTableModel::RowOfKey(const QString& key) const
{
    for (int row = 0; row < m_nodes.size(); ++row) {
        // When two names differ only in case, the first row wins.
        if (QString::compare(m_nodes.at(row).Name, key, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

int TasNodeTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent has no rows or columns.
    return parent.isValid() ? 0 : int(m_nodes.size());
}

int TasNodeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TasNodeTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TasNetworkNodeInfo& node = m_nodes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Every column other than NameColumn shows the address.
        return index.column() == NameColumn ? node.Name : node.IP;
    case Qt::ToolTipRole:
        return QString(node.IP + QLatin1Char(':') + QString::number(node.Port));
    case PortRole:
        return node.Port;
    default:
        return {};
    }
}

QVariant TasNodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case IPColumn:
        return QStringLiteral("IP");
    default:
        return {};
    }
}

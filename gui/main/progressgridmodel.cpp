/*
 * Serves a flat table of node progress rows to Qt views. rowCount and columnCount report the
 * stored rows and four fixed columns. data maps each column to a text field of the row and colours
 * the status cell. SetRows either repaints in place or resets the model, depending on whether the
 * row count changed.
 */
#include "gui/main/progressgridmodel.h"

TasProgressGridModel::TasProgressGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int TasProgressGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table has no children, so only the invisible root reports rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TasProgressGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QColor TasProgressGridModel::StatusColour(TasNodeStatus status)
{
    switch (status) {
    case TasNodeStatus::Red:
        return QColor(255, 0, 0);
    case TasNodeStatus::Yellow:
        return QColor(255, 255, 0);
    case TasNodeStatus::Green:
        return QColor(0, 255, 0);
    default:
        // TasNodeStatus::None and any other unlisted value give an invalid colour, which data
        // turns into no background.
        return {};
    }
}

QVariant TasProgressGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TasNodeProgressRow& row = m_rows[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColNode:
            return row.Node;
        case ColStatus:
            return row.StatusText;
        case ColTotalCases:
            return row.TotalCases;
        case ColSpeed:
            return row.Speed;
        default:
            return {};
        }
    }
    if (role == Qt::BackgroundRole && index.column() == ColStatus) {
        const QColor colour = StatusColour(row.Status);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    // Black text only on coloured status cells, so the text stays readable on yellow and green;
    // uncoloured cells keep the view's own text colour.
    if (role == Qt::ForegroundRole && index.column() == ColStatus && row.Status != TasNodeStatus::None)
        return QColor(Qt::black);
    if (role == Qt::TextAlignmentRole && index.column() != ColNode)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TasProgressGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < ColumnCount ? QVariant(Heading(section)) : QVariant();
}

QString TasProgressGridModel::Heading(int column)
{
    static const char* const names[] = {"Node", "Status", "Total Cases", "Cases / Min"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(names[column]) : QString();
}

void TasProgressGridModel::SetRows(const QVector<TasNodeProgressRow>& rows)
{
    // With the same count, the rows are swapped in place and one dataChanged covers the table,
    // e.g. 3 rows give cells (0,0) to (2,3). A different count needs a model reset, because views
    // hold the old row count.
    if (rows.size() == m_rows.size()) {
        m_rows = rows;
        // With zero rows, index(-1, …) would be invalid, so no signal is sent.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

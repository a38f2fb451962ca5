#include "gui/main/runlogmodel.h"

#include "ui/runlog.h"

TasRunLogModel::TasRunLogModel(const TasRunLog& log, QObject* parent)
    : QAbstractTableModel(parent)
    , m_log(log)
{
}

int TasRunLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TasRunLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TasRunLogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // Row r (from 0) shows line n - 1 - r of the log as the grid last
    // counted it; a line that has gone since (a cleared log) shows nothing.
    return m_log.Line(m_rows - 1 - index.row());
}

void TasRunLogModel::Refresh()
{
    beginResetModel();
    m_rows = m_log.LineCount();
    endResetModel();
}

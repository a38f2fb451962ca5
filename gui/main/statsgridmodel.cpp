/*
 * Serves a TasCombinationAnalysis result to a table view as five read-only text columns, with
 * coverage held in its own list. SetAnalysis swaps the result inside a model reset and empties
 * coverage. SetCoverage must follow it, because it maps its texts onto the rows of the current
 * analysis and reports only the coverage column as changed. The last row is treated as the total
 * row.
 */
#include "gui/main/statsgridmodel.h"

TasStatsGridModel::TasStatsGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int TasStatsGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_analysis.Rows.size());
}

int TasStatsGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TasStatsGridModel::Cell(int row, int column) const
{
    if (row < 0 || row >= m_analysis.Rows.size())
        return QString();
    const TasCombinationAnalysis::Row& r = m_analysis.Rows[row];
    switch (column) {
    case ColRule:
        return r.Rule;
    case ColTotalCases:
        return r.TotalCases;
    case ColMin:
        return r.Min;
    case ColMax:
        return r.Max;
    case ColCoverage:
        // m_coverage is empty until SetCoverage runs, and QStringList::value gives an empty string
        // for any row past its end, so the column shows blank.
        return m_coverage.value(row);
    default:
        return QString();
    }
}

QVariant TasStatsGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // With no rows this compares against -1, but checkIndex has already turned away every index,
    // since rowCount is then 0.
    const bool totalRow = index.row() == m_analysis.Rows.size() - 1;
    switch (role) {
    case Qt::DisplayRole:
        return Cell(index.row(), index.column());
    case Qt::BackgroundRole:
        if (totalRow && index.column() == ColTotalCases && m_analysis.Marked)
            return MarkColour();
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == ColTotalCases || index.column() == ColCoverage)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TasStatsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const headings[ColumnCount] = {"Rule", "Total Cases", "Min", "Max", "Coverage"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headings[section]) : QVariant();
}

void TasStatsGridModel::SetAnalysis(const TasCombinationAnalysis::Result& analysis)
{
    beginResetModel();
    m_analysis = analysis;
    m_coverage = QStringList();
    endResetModel();
}

void TasStatsGridModel::SetCoverage(const QStringList& byRule)
{
    m_coverage = QStringList();
    for (const TasCombinationAnalysis::Row& row : std::as_const(m_analysis.Rows))
        m_coverage << (row.RuleNumber > 0 ? byRule.value(row.RuleNumber - 1) : QString());
    // Only the coverage cells are reported, with no reset. The guard skips a range that would run
    // from row 0 to row -1.
    if (!m_analysis.Rows.isEmpty())
        emit dataChanged(index(0, ColCoverage), index(int(m_analysis.Rows.size()) - 1, ColCoverage));
}

/*
 * Stores a string grid as prefixed RowCount, ColCount and one Cell_<row>_<col> key per cell. Rows
 * and columns are numbered from 1 in the keys and from 0 in the grid. Both directions keep the
 * grid's updates suspended through UpdateGuard for the whole pass. Loading checks both counts
 * before it touches the grid, adds rows when needed and never adds columns.
 */
#include "project/gridblock.h"

#include "project/keyvaluelist.h"
#include "project/stringgrid.h"

#include <algorithm>

namespace KeyValue {

namespace {

QString cellKey(const QString& prefix, int row, int col)
{
    // Prefix "G", row 2, column 3 gives "GCell_2_3".
    return prefix + QStringLiteral("Cell_") + QString::number(row) + QLatin1Char('_') + QString::number(col);
}

// Holds the grid's repainting suspended for a scope.
class UpdateGuard final {
public:
    explicit UpdateGuard(TasStringGrid& grid)
        : m_grid(grid)
    {
        m_grid.BeginUpdate();
    }
    // EndUpdate runs on every way out of the scope, including the early returns, so BeginUpdate is
    // always paired with it.
    ~UpdateGuard() { m_grid.EndUpdate(); }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    TasStringGrid& m_grid;
};

} // namespace

void SaveGridBlock(TasStringGrid& grid, const QString& prefix, TasKeyValueList& list)
{
    UpdateGuard guard(grid);
    const int rows = grid.RowCount();
    const int cols = grid.ColCount();
    list.SetInt(prefix + QStringLiteral("RowCount"), rows);
    list.SetInt(prefix + QStringLiteral("ColCount"), cols);
    // Keys are numbered from 1: grid cell (0, 0) is saved as Cell_1_1.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            list.SetValue(cellKey(prefix, r, c), grid.Cell(r - 1, c - 1));
    }
}

bool LoadGridBlock(const TasKeyValueReader& list, const QString& prefix, TasStringGrid& grid)
{
    int rows = 0;
    int cols = 0;
    if (!ParseInt(list.Get(prefix + QStringLiteral("RowCount")), rows)
        || !ParseInt(list.Get(prefix + QStringLiteral("ColCount")), cols))
        return false;
    // Zero, negative or more than MaxGridBlockRows rows, or zero or negative columns, reject the
    // block before the grid is changed.
    if (rows <= 0 || cols <= 0 || rows > MaxGridBlockRows)
        return false;

    UpdateGuard guard(grid);
    // Rows are only added: a grid that already has more rows keeps its extra rows unchanged.
    if (grid.RowCount() < rows)
        grid.SetRowCount(rows);
    // Columns beyond the grid's own are not read at all.
    const int usedCols = std::min(cols, grid.ColCount());
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= usedCols; ++c)
            grid.SetCell(r - 1, c - 1, list.Get(cellKey(prefix, r, c)));
    }
    return true;
}

} // namespace KeyValue

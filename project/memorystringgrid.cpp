/*
 * Holds the grid as one string list per row, each kept at m_colCount entries. SetColCount pads or
 * trims every row, SetRowCount adds rows already padded to the width or drops trailing ones, and
 * cell access outside the bounds reads empty or does nothing.
 */
#include "project/memorystringgrid.h"

#include <algorithm>

TasMemoryStringGrid::TasMemoryStringGrid(int rows, int cols)
{
    // Setting the columns first lets SetRowCount build each new row at full width.
    SetColCount(cols);
    SetRowCount(rows);
}

QString TasMemoryStringGrid::Cell(int row, int col) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return QString();
    return m_rows[row][col];
}

void TasMemoryStringGrid::SetCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return;
    m_rows[row][col] = text;
}

void TasMemoryStringGrid::SetRowCount(int rows)
{
    const int old = RowCount();
    // Shrinking drops the trailing rows with their cells.
    rows = std::max(rows, 0);
    m_rows.resize(rows);
    for (int r = old; r < rows; ++r) {
        m_rows[r].reserve(m_colCount);
        for (int c = 0; c < m_colCount; ++c)
            m_rows[r].append(QString());
    }
}

void TasMemoryStringGrid::SetColCount(int cols)
{
    m_colCount = std::max(cols, 0);
    for (QStringList& row : m_rows) {
        while (row.size() > m_colCount)
            row.removeLast();
        while (row.size() < m_colCount)
            row.append(QString());
    }
}

#pragma once

#include <QString>

// A grid of text cells as the key-value blocks see it. Rows and columns are
// counted from 0 here; the block keys number them from 1. Widgets adapt to
// this interface; the core has an in-memory grid (TasMemoryStringGrid).
class TasStringGrid {
public:
    virtual ~TasStringGrid() = default;

    virtual int RowCount() const = 0;
    virtual int ColCount() const = 0;
    // Cells outside the grid read as empty and ignore writes.
    virtual QString Cell(int row, int col) const = 0;
    virtual void SetCell(int row, int col, const QString& text) = 0;
    // Changes the number of rows; new rows are empty.
    virtual void SetRowCount(int rows) = 0;

    // Repainting is suspended between the two calls; calls may nest.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
};

#pragma once

#include "project/stringgrid.h"

#include <QStringList>
#include <QVector>

// A string grid held in memory, for the core and for tests. It counts the
// nesting of update suspensions so that a caller can see them balanced.
class TasMemoryStringGrid final : public TasStringGrid {
public:
    // Negative counts are taken as 0.
    TasMemoryStringGrid(int rows, int cols);

    int RowCount() const override { return int(m_rows.size()); }
    int ColCount() const override { return m_colCount; }
    QString Cell(int row, int col) const override;
    void SetCell(int row, int col, const QString& text) override;
    void SetRowCount(int rows) override;
    void SetColCount(int cols);

    void BeginUpdate() override { ++m_updateDepth; }
    void EndUpdate() override { --m_updateDepth; }
    int UpdateDepth() const { return m_updateDepth; }

private:
    QVector<QStringList> m_rows;
    int m_colCount = 0;
    int m_updateDepth = 0;
};

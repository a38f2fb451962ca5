#pragma once

#include <QString>
#include <QVector>

class TasKeyValueList;
class TasKeyValueReader;

// One column of a result grid's saved layout.
struct TDBGridColumnVisualProperties {
    int ColumnWidth = 80;
    // Quick Query: the sort order number (negative: descending) and the
    // criterion of the column.
    int Order = 0;
    QString Filter;
};

// The column layout of one result grid, saved with the project: the row
// height and each column's width by position. A grid records its layout
// while capturing is on; the result views switch capturing off while the
// table is closed, created or reopened, so that the churn of columns then
// does not overwrite what the user set.
class TDBGridVisualSnapshot final {
public:
    static constexpr int DefaultRowHeight = 21;

    bool CapturingEnabled = true;
    // Set while the layout is being applied to a grid, so that the resizes
    // this causes are not recorded.
    bool Applying = false;
    bool Ready = false;
    int RowHeight = DefaultRowHeight;
    QVector<TDBGridColumnVisualProperties> Columns;

    // Back to a new snapshot: capturing, not ready, no columns.
    void Reset();

    // Records a grid's layout, when capturing is on and the layout is not
    // being applied: the row height and the widths; each column keeps its
    // order and criterion. Returns whether it recorded.
    bool Capture(int rowHeight, const QVector<int>& widths);

    // Keys <prefix>Ready, RowHeight, ColCount, Col_<i>_ColumnWidth,
    // Col_<i>_Filter, Col_<i>_Order.
    void Save(TasKeyValueList& list, const QString& prefix) const;
    // Missing or malformed values take their defaults; a ColCount of 0
    // leaves the snapshot not ready.
    void Load(const TasKeyValueReader& list, const QString& prefix);
};

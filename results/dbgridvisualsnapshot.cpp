/*
 * Saves a grid snapshot as flat keys under a prefix and reads them back. Capture updates the
 * snapshot from a live grid only while its two flags allow it. Save writes one set of keys per
 * column index and Load reads the same names, so columns are restored by position.
 */
#include "results/dbgridvisualsnapshot.h"

#include "project/keyvaluelist.h"
#include "project/keyvaluereader.h"

namespace {

QString columnKey(const QString& prefix, int i, const char* name)
{
    // For the prefix "AdvQueryTable_", i = 2 and ColumnWidth, this gives
    // AdvQueryTable_Col_2_ColumnWidth.
    return prefix + QStringLiteral("Col_") + QString::number(i) + QLatin1Char('_') + QLatin1String(name);
}

} // namespace

void TDBGridVisualSnapshot::Reset()
{
    *this = TDBGridVisualSnapshot();
}

bool TDBGridVisualSnapshot::Capture(int rowHeight, const QVector<int>& widths)
{
    if (!CapturingEnabled || Applying)
        return false;
    RowHeight = rowHeight;
    // Resizing keeps the Order and Filter of the columns that remain. New columns start with the
    // defaults, and dropped columns lose theirs.
    Columns.resize(widths.size());
    for (int i = 0; i < widths.size(); ++i)
        Columns[i].ColumnWidth = widths[i];
    Ready = true;
    return true;
}

void TDBGridVisualSnapshot::Save(TasKeyValueList& list, const QString& prefix) const
{
    list.SetBool(prefix + QStringLiteral("Ready"), Ready);
    list.SetInt(prefix + QStringLiteral("RowHeight"), RowHeight);
    list.SetInt(prefix + QStringLiteral("ColCount"), Columns.size());
    for (int i = 0; i < Columns.size(); ++i) {
        list.SetInt(columnKey(prefix, i, "ColumnWidth"), Columns[i].ColumnWidth);
        list.SetValue(columnKey(prefix, i, "Filter"), Columns[i].Filter);
        list.SetInt(columnKey(prefix, i, "Order"), Columns[i].Order);
    }
}

void TDBGridVisualSnapshot::Load(const TasKeyValueReader& list, const QString& prefix)
{
    // Loading changes what was saved, not whether the grid records now.
    const bool capturing = CapturingEnabled;
    const bool applying = Applying;
    Reset();
    CapturingEnabled = capturing;
    Applying = applying;
    Ready = KeyValue::ReadBool(list, prefix + QStringLiteral("Ready"));
    RowHeight = KeyValue::ReadInt(list, prefix + QStringLiteral("RowHeight"), DefaultRowHeight);
    // Every column writes at least one key: a count beyond the keys held
    // comes from a damaged file.
    const int count = KeyValue::ReadInt(list, prefix + QStringLiteral("ColCount"), 0);
    // A count of zero or less, or for example a ColCount of 5000 in a list of 40 keys, leaves no
    // columns, since Reset emptied them, and leaves the snapshot not ready.
    if (count <= 0 || count > list.KeyCount()) {
        Ready = false;
        return;
    }
    Columns.resize(count);
    for (int i = 0; i < count; ++i) {
        TDBGridColumnVisualProperties& column = Columns[i];
        // 80 matches the width a new column starts with.
        column.ColumnWidth = KeyValue::ReadInt(list, columnKey(prefix, i, "ColumnWidth"), 80);
        column.Filter = list.Get(columnKey(prefix, i, "Filter"));
        column.Order = KeyValue::ReadInt(list, columnKey(prefix, i, "Order"), 0);
    }
}

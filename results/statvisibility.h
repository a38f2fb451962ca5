#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The statistics visibility table (Grid_StatVisibility): one row per
// statistic of the results table, then one per walk-forward statistic (its
// name with "_W" appended). Seven text cells per row. Plain data: the
// project layer saves it as a grid block and the GUI shows and edits it.
class TasStatVisibility final {
public:
    enum Column { ColStatistics, ColB, ColL, ColS, ColDec, ColColor, ColDelete, ColumnCount };

    // "Statistics", "B", "L", "S", "Dec", "Color", "Delete".
    static QStringList Headers();
    // The row a new statistic gets: its name, "T", "T", "T", "2",
    // "Green/Red", "F".
    // The decimals a statistic starts with: 0 for counts (trades, contracts,
    // bars, days), else 2.
    static int DefaultDecimals(const QString& name);
    static QStringList DefaultRow(const QString& name);
    // A walk-forward row's name: last two characters "_W", or last three
    // "_WL" or "_WS".
    static bool IsWalkForwardName(const QString& name);

    int RowCount() const { return int(m_rows.size()); }
    // Out-of-range cells read as the empty text; writes to them are ignored.
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QStringList Row(int row) const;
    // A row is padded or cut to seven cells.
    void AppendRow(const QStringList& cells);
    void RemoveRow(int row);
    void Clear() { m_rows.clear(); }
    const QVector<QStringList>& Rows() const { return m_rows; }
    void SetRows(const QVector<QStringList>& rows);

    // Replaces the rows by the defaults for a new table: one per statistic,
    // then with walk-forward one per statistic named with "_W".
    void Fill(const QStringList& statistics, bool walkForward);

    // The names from the first row down to, not including, the first
    // walk-forward row.
    QStringList PlainStatistics() const;

    bool IsMarkedForDelete(int row) const { return Cell(row, ColDelete) == QLatin1String("T"); }
    // The three columns of a row: <s>, <s>_L, <s>_S for a plain row; for a
    // walk-forward row named <s>_W: <s>_W, <s>_WL, <s>_WS.
    QStringList ColumnsOfRow(int row) const;

private:
    QVector<QStringList> m_rows;
};

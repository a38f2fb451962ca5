/*
 * Keeps the visibility table as a list of text rows that AppendRow and SetRows always hold at
 * exactly seven cells, while Cell and SetCell ignore positions out of range. Fill lays out default
 * rows with every plain statistic first and its walk-forward twins after them. PlainStatistics and
 * ColumnsOfRow rely on that order and on the "_W" suffix to tell the two kinds of row apart.
 */
#include "results/statvisibility.h"

QStringList TasStatVisibility::Headers()
{
    return {QStringLiteral("Statistics"), QStringLiteral("B"),   QStringLiteral("L"),     QStringLiteral("S"),
            QStringLiteral("Dec"),        QStringLiteral("Color"), QStringLiteral("Delete")};
}

QStringList TasStatVisibility::DefaultRow(const QString& name)
{
    return {name, QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("T"),
            QString::number(DefaultDecimals(name)), QStringLiteral("Green/Red"), QStringLiteral("F")};
}

int TasStatVisibility::DefaultDecimals(const QString& name)
{
    // Counts (trades, winners in a row, contracts, bars, days) are whole
    // numbers; averages and everything else keep two decimals.
    QString base = name;
    // Only one suffix is chopped: "Trades_WL" becomes "Trades", so a walk-forward row starts with
    // the same decimals as its plain row.
    for (const char* suffix : {"_WL", "_WS", "_W"}) {
        if (base.endsWith(QLatin1String(suffix))) {
            base.chop(int(qstrlen(suffix)));
            break;
        }
    }
    // These tests come first and win over the count words, so "AvgTrades" keeps 2 although it
    // contains "Trades".
    if (base.startsWith(QLatin1String("Avg"), Qt::CaseInsensitive)
        || base.contains(QLatin1String("Percent"), Qt::CaseInsensitive)
        || base.contains(QLatin1String("Ratio"), Qt::CaseInsensitive))
        return 2;
    // A word matches anywhere in the name and in any letter case, so "TotalTrades" gets 0.
    static const char* const counts[] = {"Trades", "Winners", "Losers", "Contracts", "Count", "Bars", "Days"};
    for (const char* count : counts)
        if (base.contains(QLatin1String(count), Qt::CaseInsensitive))
            return 0;
    return 2;
}

bool TasStatVisibility::IsWalkForwardName(const QString& name)
{
    return name.endsWith(QLatin1String("_W")) || name.endsWith(QLatin1String("_WL"))
        || name.endsWith(QLatin1String("_WS"));
}

QString TasStatVisibility::Cell(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount)
        return QString();
    return m_rows[row][column];
}

void TasStatVisibility::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount)
        return;
    m_rows[row][column] = text;
}

QStringList TasStatVisibility::Row(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[row] : QStringList();
}

void TasStatVisibility::AppendRow(const QStringList& cells)
{
    // Padding cells are empty rather than defaults, so a short row reads as not marked for delete.
    QStringList row = cells.mid(0, ColumnCount);
    while (row.size() < ColumnCount)
        row.append(QString());
    m_rows.append(row);
}

void TasStatVisibility::RemoveRow(int row)
{
    if (row >= 0 && row < RowCount())
        m_rows.removeAt(row);
}

void TasStatVisibility::SetRows(const QVector<QStringList>& rows)
{
    m_rows.clear();
    for (const QStringList& row : rows)
        AppendRow(row);
}

void TasStatVisibility::Fill(const QStringList& statistics, bool walkForward)
{
    m_rows.clear();
    for (const QString& name : statistics)
        m_rows.append(DefaultRow(name));
    // For the statistics {A, B} the rows become A, B, A_W, B_W.
    if (walkForward)
        for (const QString& name : statistics)
            m_rows.append(DefaultRow(name + QLatin1String("_W")));
}

QStringList TasStatVisibility::PlainStatistics() const
{
    QStringList names;
    for (const QStringList& row : m_rows) {
        // Stops at the first walk-forward row, so a plain row placed after it is not returned.
        if (IsWalkForwardName(row[ColStatistics]))
            break;
        names.append(row[ColStatistics]);
    }
    return names;
}

QStringList TasStatVisibility::ColumnsOfRow(int row) const
{
    const QString name = Cell(row, ColStatistics);
    // "Net_W" gives "Net_W", "Net_WL", "Net_WS". A row out of range reads as an empty name and
    // gives "", "_L", "_S".
    if (name.endsWith(QLatin1String("_W")))
        return {name, name + QLatin1Char('L'), name + QLatin1Char('S')};
    return {name, name + QLatin1String("_L"), name + QLatin1String("_S")};
}

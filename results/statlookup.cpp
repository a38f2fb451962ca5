/*
 * Maps result column names to the display rules of the statistics visibility table. Rebuild makes
 * three entries per table row, for the combined, long and short columns, and indexes them by name
 * in m_table. Show finds a column's entry and formats its number with the entry's decimals and
 * colour scheme. Each Clear, and so each Rebuild, raises m_generation.
 */
#include "results/statlookup.h"

#include "project/keyvaluereader.h"
#include "results/resultschema.h"
#include "results/statvisibility.h"

TasStatLookup::TasStatLookup()
    : m_table(Slots)
{
}

void TasStatLookup::Clear()
{
    m_entries.clear();
    m_table.Clear();
    ++m_generation;
}

void TasStatLookup::Rebuild(const TasStatVisibility& table)
{
    Clear();
    static const int sideColumns[] = {TasStatVisibility::ColB, TasStatVisibility::ColL, TasStatVisibility::ColS};
    for (int row = 0; row < table.RowCount(); ++row) {
        const QString name = table.Cell(row, TasStatVisibility::ColStatistics);
        // Walk-forward names take the side letter directly: "Profit_W" gives "Profit_WL" and
        // "Profit_WS", while "Profit" gives "Profit_L" and "Profit_S".
        const bool walkForward = name.endsWith(QLatin1String("_W"));
        const QString names[] = {name, name + (walkForward ? QLatin1String("L") : QLatin1String("_L")),
                                 name + (walkForward ? QLatin1String("S") : QLatin1String("_S"))};
        const int decimals = DecimalsOf(table.Cell(row, TasStatVisibility::ColDec));
        const int scheme = SchemeOf(table.Cell(row, TasStatVisibility::ColColor));
        // side indexes both names and sideColumns, so Combined to Short must span exactly three
        // values starting at 0.
        for (int side = Combined; side <= Short; ++side) {
            Entry entry;
            entry.ColumnName = names[side];
            entry.Row = row;
            entry.SideOf = side;
            entry.Decimals = decimals;
            entry.SchemeOf = scheme;
            // Only the exact text "T" makes a side visible.
            entry.Visible = table.Cell(row, sideColumns[side]) == QLatin1String("T");
            entry.WalkForward = walkForward;
            // The stored index is the position the entry is about to take in m_entries.
            m_table.Add(QStringView(entry.ColumnName), qint32(m_entries.size()));
            m_entries.append(entry);
        }
    }
}

const TasStatLookup::Entry* TasStatLookup::Find(const QString& columnName) const
{
    qint32 index = -1;
    // The index is checked against m_entries, so a stale or bad index gives null rather than a
    // wrong entry.
    if (!m_table.Find(QStringView(columnName), index) || index < 0 || index >= m_entries.size())
        return nullptr;
    return &m_entries[index];
}

int TasStatLookup::DecimalsOf(const QString& text)
{
    int decimals = 2;
    // Unparsable text gives 2, and parsed values are clamped: "-1" gives 0.
    if (!KeyValue::ParseInt(text, decimals))
        return 2;
    return qBound(0, decimals, MaxDecimals);
}

int TasStatLookup::SchemeOf(const QString& text)
{
    if (text == QLatin1String("Green/Red"))
        return GreenRed;
    if (text == QLatin1String("Blue/Red"))
        return BlueRed;
    return BlackOnly;
}

QString TasStatLookup::Pattern(int decimals)
{
    decimals = qBound(0, decimals, MaxDecimals);
    // 3 gives "0.000" and 0 gives "0".
    return decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

QString TasStatLookup::FormatNumber(double value, int decimals, const QLocale& locale)
{
    QLocale plain = locale;
    // Group separators are turned off, so 12345.678 with 2 decimals gives "12345.68" in the
    // locale's decimal sign.
    if (!(plain.numberOptions() & QLocale::OmitGroupSeparator))
        plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', qBound(0, decimals, MaxDecimals));
    // A small negative value rounds to zero: no minus sign before it.
    if (text.startsWith(plain.negativeSign())) {
        bool zero = true;
        for (const QChar c : QStringView(text).mid(plain.negativeSign().size()))
            if (c.isDigit() && c != QLatin1Char('0'))
                zero = false;
        if (zero)
            text.remove(0, plain.negativeSign().size());
    }
    return text;
}

TasCellColour TasStatLookup::ColourOf(int scheme, double value)
{
    switch (scheme) {
    case GreenRed:
        // Zero counts as non-negative and takes the positive colour.
        return value >= 0 ? TasCellColour::Green : TasCellColour::Red;
    case BlueRed:
        return value >= 0 ? TasCellColour::Blue : TasCellColour::Red;
    default:
        return TasCellColour::Black;
    }
}

TasStatLookup::CellDisplay TasStatLookup::Show(const QString& columnName, const QString& text, bool isNumber,
                                               double number, const QLocale& locale) const
{
    // ID and rule columns are shown exactly as given, with the default colour, before any lookup.
    if (columnName.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
        || TasResultSchema::RuleNumberOf(columnName) > 0)
        return {text, TasCellColour::Default};
    return Show(Find(columnName), text, isNumber, number, locale);
}

TasStatLookup::CellDisplay TasStatLookup::Show(const Entry* entry, const QString& text, bool isNumber, double number,
                                               const QLocale& locale)
{
    // An unknown column, empty text or a non-number keeps its text and the default colour.
    if (!entry || text.isEmpty() || !isNumber)
        return {text, TasCellColour::Default};
    return {FormatNumber(number, entry->Decimals, locale), ColourOf(entry->SchemeOf, number)};
}

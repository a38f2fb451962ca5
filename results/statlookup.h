#pragma once

#include "project/fastlookuptable.h"

#include <QLocale>
#include <QString>
#include <QVector>

class TasStatVisibility;

// Font colour of a result cell.
enum class TasCellColour { Default, Green, Red, Blue, Black };

// How the statistic columns of the result grids are shown: for each column
// of a statistic (combined, long, short; and their walk-forward twins) the
// decimals, the colour scheme and whether it is visible, as the statistics
// visibility table says. Rebuilt from the table whenever it changes; found
// by column name (any letter case) through a hashed table, so that a cell
// finds its format without a scan.
class TasStatLookup final {
public:
    static constexpr int Slots = 1031;
    static constexpr int MaxDecimals = 100;

    enum Scheme { BlackOnly = 0, GreenRed = 1, BlueRed = 2 };
    enum Side { Combined = 0, Long = 1, Short = 2 };

    struct Entry {
        QString ColumnName;
        int Row = 0; // of the visibility table
        int SideOf = Combined;
        int Decimals = 2;
        int SchemeOf = GreenRed;
        bool Visible = true;
        bool WalkForward = false;
    };

    // How one cell is shown.
    struct CellDisplay {
        QString Text;
        TasCellColour Colour = TasCellColour::Default;
    };

    TasStatLookup();

    // Three entries per row of the table, in its order: <s>, <s>_L, <s>_S
    // for a plain row; <s>_W, <s>_WL, <s>_WS for a walk-forward row <s>_W.
    void Rebuild(const TasStatVisibility& table);
    void Clear();

    int Count() const { return int(m_entries.size()); }
    const Entry& At(int i) const { return m_entries[i]; }
    // The entry of a column, null when the column is no statistic's.
    const Entry* Find(const QString& columnName) const;
    // Counts the rebuilds, so that users of entries know when to look again.
    quint64 Generation() const { return m_generation; }

    // The "Dec" text as decimals: an integer, 2 when it is not one, kept
    // within 0 ... MaxDecimals.
    static int DecimalsOf(const QString& text);
    // "Green/Red" -> GreenRed, "Blue/Red" -> BlueRed, anything else BlackOnly.
    static int SchemeOf(const QString& text);
    // The number pattern of a count of decimals: "0", "0.0", "0.00", ...
    static QString Pattern(int decimals);
    // A number with that many decimals in the locale, without group
    // separators ("-0.00" is shown as "0.00").
    static QString FormatNumber(double value, int decimals, const QLocale& locale);
    // Green (or blue) for values >= 0, red below; black for BlackOnly.
    static TasCellColour ColourOf(int scheme, double value);

    // Shows a cell of a result grid: ID, Op_<k>, columns of no statistic,
    // empty values and values that are no numbers stay as they are; a
    // statistic's number takes its decimals and colour.
    CellDisplay Show(const QString& columnName, const QString& text, bool isNumber, double number,
                     const QLocale& locale) const;
    // The same for a column whose entry was found before (null: no
    // statistic).
    static CellDisplay Show(const Entry* entry, const QString& text, bool isNumber, double number,
                            const QLocale& locale);

private:
    QVector<Entry> m_entries;
    TasFastLookupTable m_table;
    quint64 m_generation = 0;
};

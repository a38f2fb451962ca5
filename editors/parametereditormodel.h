#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <optional>

// The grid of the "Indicator Parameter Settings" editor: one row per input
// parameter of one indicator, with the rule the row makes ("Indicator",
// ItemId = the indicator, "Parameter", PropertyId = the parameter's index).
// Cells hold display form; the "On" column is "Y" or "N" (also a check
// state), "Type" and "Hybrid" are hidden by the window.
class TasParameterEditorModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColOn,
        ColName,
        ColCurrent,
        ColType,
        ColMinInc,
        ColOpBy,
        ColFrom,
        ColTo,
        ColInc,
        ColFixed,
        ColList,
        ColHybrid,
        ColumnCount
    };

    explicit TasParameterEditorModel(const TasValueFormat& format, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Fills the grid with indicator i's parameters as the node reported
    // them (names, type names, current values, trimmed): a parameter with a
    // rule shows the rule, one without shows the defaults of its kind.
    // Returns the rows without a rule whose kind is not a number: their
    // "List" takes the values the node offers (SetOffered). A numeric row
    // keeps its list empty, so that its "List" button starts from its range.
    QVector<int> Load(int indicator, bool isSystem, const QStringList& names, const QStringList& types,
                      const QStringList& values, const QVector<TOptimizationSetupItem>& rules);
    void Clear();
    void SetOffered(int row, const QStringList& offered);

    int Indicator() const { return m_indicator; }

    // The alias of a row's rule: "Sys" or "I" + the indicator, then the
    // parameter's name without blanks, or "Param" + the row number (from 1)
    // when the name is only blanks.
    QString AliasOf(int row) const;
    // The rule a row makes; none for a row out of range.
    std::optional<TOptimizationSetupItem> RuleOf(int row) const;
    // Every row's rule, in row order.
    QVector<TOptimizationSetupItem> Rules() const;
    // The text the list editor starts with: the cell's text, or for an empty
    // cell of an Integer or Real range every value of the range, one per line.
    QString ListEditorText(int row) const;
    // "All On" / "All Off".
    void SetAllOn(bool on);

    // The first cell that would put a wrong value into the rules grid: a
    // value cell (Min Inc, From, To, Inc, Fixed, a line of List) of a
    // numeric, date or time parameter that does not read in its kind, or,
    // for an enabled Integer or Real range, the first range check failure over From, To and
    // Inc (any sign; the parameter's name as the label). None when every row
    // is sound.
    struct Problem {
        int Row = -1;
        int Column = -1;
        QString Message;
    };
    std::optional<Problem> Check() const;

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // The choices of a cell ("Op By", "Hybrid"); empty for free text.
    static QStringList Choices(int column);

private:
    using Row = QVector<QString>;

    TasValueFormat m_format;
    QVector<Row> m_rows;
    int m_indicator = -1;
    bool m_isSystem = false;
};

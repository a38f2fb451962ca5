#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <optional>

// The rules grid of the Rules tab: one row of text cells per rule, as the
// user edits them. A row is a rule once its "Class" names one of the three
// classes; values are shown in display form and kept in storage form in the
// rules taken from it. "#" and "Name" (the rule's signature) follow the
// other cells.
class TasRulesGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColNumber,
        ColName,
        ColOn,
        ColAlias,
        ColHybrid,
        ColClass,
        ColItemId,
        ColProperty,
        ColPropertyId,
        ColOpType,
        ColMinInc,
        ColOpBy,
        ColFirst,
        ColLast,
        ColInc,
        ColFixed,
        ColList,
        ColumnCount
    };

    explicit TasRulesGridModel(const TasValueFormat& format, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row by one row per rule, in order (a setup applied to
    // the window).
    void SetRules(const QVector<TOptimizationSetupItem>& rules);
    // The rules of every row that has a class, in row order (a capture).
    QVector<TOptimizationSetupItem> Rules() const;
    // The rule of one row; none when the row has no valid class.
    std::optional<TOptimizationSetupItem> RuleAt(int row) const;

    // Writes rule into row (storage to display form). The "Alias" cell is
    // written only when it is empty and no other row shows the rule's alias;
    // returns whether it was (the result grids' headings are then renewed).
    bool WriteRule(int row, const TOptimizationSetupItem& rule);
    // A rule delivered by a rule editor: overwrites the first row of the
    // same target (IsRuleOf, as the editors find a rule), even when the rule
    // is disabled; otherwise appends it, but
    // only when it is enabled. Returns the row written, or -1.
    int PutRule(const TOptimizationSetupItem& rule);

    // "Add Blank": an empty row, no rule until its class is set.
    int AddBlankRow();
    void RemoveRule(int row);
    void Clear();

    QString Cell(int row, int column) const;
    // The choices a cell offers; empty for free text.
    QStringList Choices(int row, int column) const;
    // The text the list editor starts with: the cell's lines, or for an
    // empty cell of an Integer or Real range the range's values, one per
    // line.
    QString ListEditorText(int row) const;

    // How the user knows a row's rule in messages: "Rule 2 (I1_P0_)".
    QString RuleName(int row) const;
    // Why a value cell's text does not read in its row's kind; empty when it
    // does (or the cell holds no value). Such a cell is marked in the grid.
    QString CellProblem(int row, int column) const;
    // The first value of a row's rule that does not read in its kind; empty
    // when every value reads, or the row is no rule.
    QString RowProblem(int row) const;
    // The first problem among the enabled rules, in row order; empty when
    // every enabled rule is sound. row: where it is.
    QString FirstProblem(int* row = nullptr) const;

signals:
    // An edited value was refused (it does not read in the row's kind): the
    // cell kept its old value; message says why.
    void EditRefused(int row, int column, const QString& message);
    // The user finished editing the "Alias" cell of row.
    void AliasEdited(int row, const QString& alias);
    // WriteRule filled an empty "Alias" cell.
    void AliasWritten();

private:
    using Row = QVector<QString>;
    std::optional<TOptimizationSetupItem> ruleOf(const Row& cells) const;
    void refreshDerived(int row);
    bool aliasShownElsewhere(const QString& alias, int row) const;

    TasValueFormat m_format;
    QVector<Row> m_rows;
};

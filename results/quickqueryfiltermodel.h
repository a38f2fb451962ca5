#pragma once

#include "results/quickquerybuilder.h"

#include <QAbstractTableModel>
#include <QVector>

// The Quick Query filter grid: one column per result column, row 0 the
// column's sort order number (read-only, set by heading clicks), row 1 the
// criterion the user types. The headings carry the sort marks.
class TasQuickQueryFilterModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Row { OrderRow = 0, CriterionRow = 1, RowCount };
    // TasSortMark of a heading, as an int.
    static constexpr int SortMarkRole = Qt::UserRole + 1;
    // Why a criterion cell forms no valid condition (also its tool tip);
    // empty for a valid or empty criterion.
    static constexpr int ProblemRole = Qt::UserRole + 2;

    explicit TasQuickQueryFilterModel(QObject* parent = nullptr);

    const QVector<TasQuickQueryColumn>& Columns() const { return m_columns; }
    void SetColumns(const QVector<TasQuickQueryColumn>& columns);
    // Takes the result grid's columns (field names and headings). A column
    // keeps the order and criterion it had under the same field name; a
    // column without a field name keeps those of its position.
    void SyncColumns(const QStringList& fieldNames, const QStringList& headings);

    // A heading (or order row) click; see TasQuickQueryBuilder::ClickHeading.
    void ClickHeading(int column, bool shift);
    // Empties every criterion; the orders stay.
    void ClearCriteria();

    // Whether some criterion forms no valid condition (the query would not
    // be the one the user typed).
    bool HasProblems() const;

    // The heading with its mark, as shown: "Name ▲" / "Name ▼".
    QString HeadingText(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void CriterionEdited(int column);
    void SortChanged();

private:
    void changedAll();

    QVector<TasQuickQueryColumn> m_columns;
};

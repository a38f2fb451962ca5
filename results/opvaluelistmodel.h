#pragma once

#include "results/resultrowsource.h"

#include <QAbstractTableModel>
#include <QStringList>

class TasResultsDatabase;

// The Op Explorer's list: the distinct values of one rule column, in
// order, each with a check box. Values are read a window at a time like
// result rows. Each value also carries its SQL literal (the stored value,
// quoted as SQL quotes it), which is what a condition on the value uses,
// so that a text value can never change the statement it is put into.
// Checks are kept by value and survive a refill of the list.
class TasOpValueListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CheckColumn, ValueColumn, ColumnCount };

    explicit TasOpValueListModel(QObject* parent = nullptr);

    // Fills the list with the values of Op_<rule>; rule 0 empties it.
    // Returns false (list empty) when the values cannot be read.
    bool SetRule(TasResultsDatabase* database, int rule);
    // Reads the values again, keeping the checks.
    bool Refill();
    void Clear();
    int Rule() const { return m_rule; }
    // The statement that lists the values.
    static QString ValuesSql(int rule);

    QString ValueAt(int row) const;
    // The SQL literal of a row's value; empty when the row cannot be read.
    QString LiteralAt(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    // The checked values' literals, in the order they were checked.
    QStringList CheckedLiterals() const { return m_checked; }
    void ClearChecks();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void CheckChanged(int row, bool checked);

private:
    mutable TasResultRowSource m_source;
    int m_rule = 0;
    int m_rows = 0;
    QStringList m_checked;
};

#pragma once

#include "engine/combinationanalysis.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

// The Stats tab's grid: a row per row of the rules grid with its number of
// values, first and last value and its coverage by the results, then the
// "Total" row with the number of combinations, on yellow when a 32-bit
// counter would not hold it.
class TasStatsGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColRule, ColTotalCases, ColMin, ColMax, ColCoverage, ColumnCount };

    explicit TasStatsGridModel(QObject* parent = nullptr);

    static QColor MarkColour() { return QColor(Qt::yellow); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows an analysis; the coverage column is emptied.
    void SetAnalysis(const TasCombinationAnalysis::Result& analysis);
    // The coverage texts by rule number (1-based, TasCombinationAnalysis::
    // Row::RuleNumber): index 0 is rule 1.
    void SetCoverage(const QStringList& byRule);
    const TasCombinationAnalysis::Result& Analysis() const { return m_analysis; }
    QString Cell(int row, int column) const;

private:
    TasCombinationAnalysis::Result m_analysis;
    QStringList m_coverage; // per grid row
};

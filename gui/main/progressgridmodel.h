#pragma once

#include "engine/progressdisplay.h"

#include <QAbstractTableModel>
#include <QColor>

// The Progress tab's grid: one row per node of the run with its status
// colour, its count and its speed.
class TasProgressGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNode, ColStatus, ColTotalCases, ColSpeed, ColumnCount };

    explicit TasProgressGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows of one progress update; the grid is redrawn once for all.
    void SetRows(const QVector<TasNodeProgressRow>& rows);
    const QVector<TasNodeProgressRow>& Rows() const { return m_rows; }

    static QString Heading(int column);
    // The background of a status cell; invalid for no colour.
    static QColor StatusColour(TasNodeStatus status);

private:
    QVector<TasNodeProgressRow> m_rows;
};

#pragma once

#include "results/resulttablemodel.h"

#include <QColor>

// The result table model with the statistics' colours as the grids paint
// them.
class TasResultGridModel final : public TasResultTableModel {
    Q_OBJECT
public:
    using TasResultTableModel::TasResultTableModel;

    static QColor ColourOf(TasCellColour colour);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

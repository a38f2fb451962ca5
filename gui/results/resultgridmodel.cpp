/*
 * Gives the result table model the statistics' cell colours: data answers the foreground role by
 * turning the base model's CellColourRole value into a QColor. Every other role goes to the base
 * model.
 */
#include "gui/results/resultgridmodel.h"

QColor TasResultGridModel::ColourOf(TasCellColour colour)
{
    switch (colour) {
    case TasCellColour::Green:
        return QColor(0x00, 0x80, 0x00);
    case TasCellColour::Red:
        return QColor(0xFF, 0x00, 0x00);
    case TasCellColour::Blue:
        return QColor(0x00, 0x00, 0xFF);
    case TasCellColour::Black:
        return QColor(Qt::black);
    case TasCellColour::Default:
        break;
    }
    // Default gives an invalid colour, which data turns into an empty QVariant so the view's own
    // text colour applies.
    return QColor();
}

QVariant TasResultGridModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ForegroundRole) {
        const QColor colour = ColourOf(TasCellColour(TasResultTableModel::data(index, CellColourRole).toInt()));
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    return TasResultTableModel::data(index, role);
}

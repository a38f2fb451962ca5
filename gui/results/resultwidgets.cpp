/*
 * Builds the counters, buttons and grids the result views share. Each is parented to the widget
 * passed in, so Qt deletes it with that widget, and each is named for its control.
 */
#include "gui/results/resultwidgets.h"

#include "results/dbgridvisualsnapshot.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace ResultWidgets {

QLabel* Counter(QWidget* parent, const char* name)
{
    // The counter starts at "0"; callers set its text as counts change.
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(70);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The text can be selected and copied with the mouse, but a QLabel offers no editing.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QTableView* Grid(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    // Only one cell is selected at a time, because the default selection behaviour selects items.
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // Rows keep the snapshot's default height and cannot be dragged to another size.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(TDBGridVisualSnapshot::DefaultRowHeight);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

} // namespace ResultWidgets

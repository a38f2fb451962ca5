/*
 * Builds the pop-up menu items the result grids share. The two export items call the context's
 * ExportTable (true for the spreadsheet, false for text) and are enabled each time the menu opens,
 * depending on whether ExportTable is set. Copy calls the grid's CopySelection.
 */
#include "gui/results/resultmenus.h"

#include "gui/results/resultgrid.h"
#include "gui/results/resultviewcontext.h"

#include <QMenu>

namespace ResultMenus {

void AddExportItems(QMenu& menu, TResultGrid& grid, TasResultViewContext& context, const char* excelName,
                    const char* textName, const QString& sheetName)
{
    QAction* excel = menu.addAction(QStringLiteral("Export Table To Excel"));
    excel->setObjectName(QLatin1String(excelName));
    QAction* text = menu.addAction(QStringLiteral("Export Table To Text File"));
    text->setObjectName(QLatin1String(textName));
    // The lambdas hold grid and context by reference and use grid as the connection context, so
    // they are dropped with the grid; the context must outlive it.
    QObject::connect(excel, &QAction::triggered, &grid, [&grid, &context, sheetName] {
        if (context.ExportTable)
            context.ExportTable(grid, true, sheetName);
    });
    QObject::connect(text, &QAction::triggered, &grid, [&grid, &context, sheetName] {
        if (context.ExportTable)
            context.ExportTable(grid, false, sheetName);
    });
    // The menu is made before the views are wired to the exporter.
    QObject::connect(&menu, &QMenu::aboutToShow, &grid, [excel, text, &context] {
        const bool can = bool(context.ExportTable);
        excel->setEnabled(can);
        text->setEnabled(can);
    });
}

void AddCopyItem(QMenu& menu, TResultGrid& grid)
{
    menu.addSeparator();
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("MI_CopyRows"));
    // The grid's own keyPressEvent answers the same key sequence with CopySelection.
    copy->setShortcut(QKeySequence::Copy);
    QObject::connect(copy, &QAction::triggered, &grid, [&grid] { grid.CopySelection(); });
}

} // namespace ResultMenus

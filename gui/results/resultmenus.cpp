#include "gui/results/resultmenus.h"

#include "gui/results/resultgrid.h"

#include <QMenu>

namespace ResultMenus {

void AddExportItems(QMenu& menu, const char* excelName, const char* textName)
{
    QAction* excel = menu.addAction(QStringLiteral("Export Table To Excel"));
    excel->setObjectName(QLatin1String(excelName));
    excel->setEnabled(false);
    QAction* text = menu.addAction(QStringLiteral("Export Table To Text File"));
    text->setObjectName(QLatin1String(textName));
    text->setEnabled(false);
}

void AddCopyItem(QMenu& menu, TResultGrid& grid)
{
    menu.addSeparator();
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("MI_CopyRows"));
    copy->setShortcut(QKeySequence::Copy);
    QObject::connect(copy, &QAction::triggered, &grid, [&grid] { grid.CopySelection(); });
}

} // namespace ResultMenus

#pragma once

class QMenu;
class TResultGrid;

// The pop-up menu items every result grid shares: the two export items
// (their jobs arrive with the export) and "Copy", which puts the selected
// rows on the clipboard as tab-separated text with headings.
namespace ResultMenus {

// Adds "Export Table To Excel" and "Export Table To Text File" (disabled)
// with these object names.
void AddExportItems(QMenu& menu, const char* excelName, const char* textName);
// Adds a separator and "Copy" (Ctrl+C) for the grid's selected rows.
void AddCopyItem(QMenu& menu, TResultGrid& grid);

} // namespace ResultMenus

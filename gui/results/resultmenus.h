#pragma once

class QMenu;
class QString;
class TResultGrid;
class TasResultViewContext;

// The pop-up menu items every result grid shares: the two export items and
// "Copy", which puts the selected rows on the clipboard as tab-separated
// text with headings.
namespace ResultMenus {

// Adds "Export Table To Excel" and "Export Table To Text File" with these
// object names, exporting grid through the context (disabled when the
// context cannot export); sheetName names the spreadsheet's sheet.
void AddExportItems(QMenu& menu, TResultGrid& grid, TasResultViewContext& context, const char* excelName,
                    const char* textName, const QString& sheetName);
// Adds a separator and "Copy" (Ctrl+C) for the grid's selected rows.
void AddCopyItem(QMenu& menu, TResultGrid& grid);

} // namespace ResultMenus

#pragma once

#include <QList>
#include <QRect>

class QWidget;
class TasApplicationSettings;

// The main window's placement kept in the application settings from one
// run to the next.
namespace WindowPlacement {

// The frame rectangle to restore: the stored one, unless none of it would
// be visible on any of the monitors (the monitor it was on has gone); then
// the stored size at the default corner (100, 100) of the first monitor.
QRect Visible(const QRect& stored, const QList<QRect>& monitors);

// Moves and sizes window as the settings say; without a stored placement
// the window keeps its designed one. Sizes below the window's minimum grow
// to it.
void Restore(QWidget* window, const TasApplicationSettings& settings);

// Stores the window's placement (its normal placement when maximized).
void Store(const QWidget* window, TasApplicationSettings& settings);

} // namespace WindowPlacement

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a dialog opens: beside the window that opened it, kept on that
// window's monitor; without an owner, centred.
namespace DialogPlacement {

// Space kept free at the bottom of a monitor (for a task bar).
inline constexpr int BottomMargin = 30;
// Offset of a dialog from its owner's top-left corner.
inline constexpr int OffsetX = 80;
inline constexpr int OffsetY = 30;

// The top-left corner of a dialog of size dialog opened by a window whose
// frame is owner, on the monitor monitor: 80 right of and 30 below the
// owner's corner, pulled back so that it ends at the monitor's right edge
// and 30 pixels above its bottom, and never above or left of the monitor.
QPoint BesideOwner(const QRect& owner, const QSize& dialog, const QRect& monitor);

// Without an owner: centred on the first monitor when there are several,
// else on the desktop.
QPoint Centred(const QSize& dialog, const QList<QRect>& monitors, const QRect& desktop);

} // namespace DialogPlacement

// The placement rule on real windows: the owner's monitor is the screen that
// holds the owner's centre. Returns the top-left corner for dialog (its frame
// position); the caller moves the dialog there.
QPoint PlaceDialog(const QWidget* owner, const QWidget* dialog);

// Keeps window above owner's window (the window manager stacks it there and
// minimises it along) without making it a child of owner: windows that live
// as long as the program stay out of the owner's children, whose names
// (a dialog's "Edit_Chart" beside the main window's) must stay unambiguous.
// Does nothing without an owner or before the owner has shown.
void KeepAboveOwner(QWidget* window, const QWidget* owner);

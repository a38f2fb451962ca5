/*
 * Computes where dialogs open. BesideOwner and Centred work on plain rectangles. PlaceDialog
 * gathers the owner's frame and its screen, or every screen when there is no owner or no screen
 * can be found, and passes them to those functions. KeepAboveOwner ties a window to its owner's
 * native window as transient parent.
 */
#include "gui/common/dialogplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace DialogPlacement {

QPoint BesideOwner(const QRect& owner, const QSize& dialog, const QRect& monitor)
{
    int left = owner.left() + OffsetX;
    int top = owner.top() + OffsetY;
    // Example: an owner at (1500,100) on a 1920x1080 monitor at the origin, with a 400x150 dialog.
    // The dialog's right edge at 1980 passes 1920, so left becomes 1520; top stays 130.
    if (left + dialog.width() - monitor.left() > monitor.width())
        left = monitor.left() + monitor.width() - dialog.width();
    if (top + dialog.height() - monitor.top() > monitor.height() - BottomMargin)
        top = monitor.top() + monitor.height() - dialog.height() - BottomMargin;
    // Checked after the right and bottom pull-backs, so a dialog larger than the monitor keeps its
    // top-left corner on the monitor.
    if (top < monitor.top())
        top = monitor.top();
    if (left < monitor.left())
        left = monitor.left();
    return {left, top};
}

QPoint Centred(const QSize& dialog, const QList<QRect>& monitors, const QRect& desktop)
{
    // With a single monitor, the desktop is that monitor's own geometry.
    const QRect area = monitors.size() > 1 ? monitors.first() : desktop;
    return {area.left() + (area.width() - dialog.width()) / 2, area.top() + (area.height() - dialog.height()) / 2};
}

} // namespace DialogPlacement

namespace {

QSize frameSize(const QWidget* window)
{
    // Before its first show a window has no frame yet; its size stands in.
    const QRect frame = window->frameGeometry();
    // expandedTo keeps the size at least the client size.
    return frame.isValid() && frame.size() != QSize(0, 0) ? frame.size().expandedTo(window->size()) : window->size();
}

} // namespace

QPoint PlaceDialog(const QWidget* owner, const QWidget* dialog)
{
    const QSize size = frameSize(dialog);
    if (owner) {
        const QWidget* window = owner->window();
        const QRect frame(window->pos(), frameSize(window));
        // screenAt gives null when the centre lies off every screen; the window's own screen is
        // tried next, then the primary.
        QScreen* screen = QGuiApplication::screenAt(frame.center());
        if (!screen)
            screen = window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            return DialogPlacement::BesideOwner(frame, size, screen->geometry());
    }
    QList<QRect> monitors;
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        monitors.append(screen->geometry());
        desktop = desktop.united(screen->geometry());
    }
    return DialogPlacement::Centred(size, monitors, desktop);
}

void KeepAboveOwner(QWidget* window, const QWidget* owner)
{
    // Child widgets and windows that have a parent widget are left unchanged.
    if (!window || !owner || !window->isWindow() || window->parentWidget())
        return;
    QWindow* ownerHandle = owner->window()->windowHandle();
    if (!ownerHandle)
        return;
    // winId() creates the native window so that windowHandle() is not null.
    window->winId();
    // The check stops a window from becoming its own transient parent when owner lies inside it.
    if (QWindow* handle = window->windowHandle(); handle && handle != ownerHandle)
        handle->setTransientParent(ownerHandle);
}

/*
 * Saves and restores a window's position and size through the application settings. On restore, a
 * stored rectangle that no monitor shows enough of is moved onto the first monitor, keeping its
 * size.
 */
#include "gui/common/windowplacement.h"

#include "app/applicationsettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

namespace {

// So much of a window must show on a monitor to be reachable with the mouse.
constexpr int ReachableEdge = 40;
// Offset from the first monitor's corner for a window that would otherwise be unreachable.
constexpr int DefaultCorner = 100;

} // namespace

QRect Visible(const QRect& stored, const QList<QRect>& monitors)
{
    for (const QRect& monitor : monitors) {
        const QRect common = monitor.intersected(stored);
        // Kept when any monitor shows at least 40 by 40 pixels of it; a window with only 30 pixels
        // showing is moved.
        if (common.width() >= ReachableEdge && common.height() >= ReachableEdge)
            return stored;
    }
    // With no screens at all, the corner falls at the absolute point (100,100).
    const QPoint corner = monitors.isEmpty() ? QPoint(DefaultCorner, DefaultCorner)
                                             : monitors.first().topLeft() + QPoint(DefaultCorner, DefaultCorner);
    return QRect(corner, stored.size());
}

void Restore(QWidget* window, const TasApplicationSettings& settings)
{
    if (!settings.HasPlacement())
        return;
    QList<QRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.append(screen->availableGeometry());
    // Never smaller than the window's minimum size.
    const QSize size = QSize(settings.WindowWidth(), settings.WindowHeight()).expandedTo(window->minimumSize());
    const QRect rect = Visible(QRect(QPoint(settings.WindowLeft(), settings.WindowTop()), size), monitors);
    window->resize(rect.size());
    window->move(rect.topLeft());
}

void Store(const QWidget* window, TasApplicationSettings& settings)
{
    // A maximised or full-screen window stores its normal geometry, so a restore does not bring
    // back a screen-sized normal window. pos() and move() both refer to the frame corner, so the
    // frame returns to where it was read.
    const bool normal = !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect geometry = normal ? window->geometry() : window->normalGeometry();
    const QPoint corner = normal ? window->pos() : geometry.topLeft();
    settings.SetPlacement(corner.x(), corner.y(), geometry.width(), geometry.height());
}

} // namespace WindowPlacement

/*
 * Scales a window and its controls by the ratio of the screen's logical density to the 96 design
 * density. ScaleWindow works out the factor, scales the window's own size limits and geometry,
 * then walks its child widgets depth first. A child placed by its parent's layout keeps its
 * geometry, but its own children are still visited, and a table view's header sections are scaled
 * either way. Every value goes through Scaled, which truncates.
 */
#include "gui/common/windowsizeadjuster.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QTableView>
#include <QWidget>

#include <cmath>

namespace {

// For example, factor 1.25 turns a limit of 200 into 250, while a QWIDGETSIZE_MAX limit stays
// unbounded instead of being pushed past the largest widget size.
int scaledLimit(int value, double factor)
{
    // 0 and "no limit" stay what they are.
    if (value <= 0 || value >= QWIDGETSIZE_MAX)
        return value;
    return TasWindowSizeAdjuster::Scaled(value, factor);
}

void scaleConstraints(QWidget* widget, double factor)
{
    const QSize minimum = widget->minimumSize();
    const QSize maximum = widget->maximumSize();
    // Clear first so that the new geometry is not clipped by the old limits.
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Both limits scale by the same factor and truncation keeps their order, so the new minimum
    // never passes the new maximum unless the old one did.
    const QSize newMaximum(scaledLimit(maximum.width(), factor), scaledLimit(maximum.height(), factor));
    widget->setMaximumSize(newMaximum);
    widget->setMinimumSize(scaledLimit(minimum.width(), factor), scaledLimit(minimum.height(), factor));
}

void scaleGeometry(QWidget* widget, double factor)
{
    const QRect g = widget->geometry();
    // For a top-level window pos() is the frame's corner and geometry() the client area; for a
    // child both give the same point in parent coordinates.
    const QPoint position = widget->isWindow() ? widget->pos() : g.topLeft();
    // Position and size are scaled separately: at 120 dpi (factor 1.25), (40, 10) with size
    // 300×200 becomes (50, 12) with 375×250, since 12.5 truncates to 12.
    widget->move(TasWindowSizeAdjuster::Scaled(position.x(), factor), TasWindowSizeAdjuster::Scaled(position.y(), factor));
    widget->resize(TasWindowSizeAdjuster::Scaled(g.width(), factor), TasWindowSizeAdjuster::Scaled(g.height(), factor));
}

void scaleHeader(QHeaderView* header, double factor)
{
    // Setting the default size resizes every section: read them first.
    QList<int> sizes;
    for (int i = 0; i < header->count(); ++i)
        sizes.append(header->sectionSize(i));
    // The minimum section size is scaled before the sections, so with a factor below 1
    // resizeSection is not held to the old, larger minimum.
    header->setMinimumSectionSize(TasWindowSizeAdjuster::Scaled(header->minimumSectionSize(), factor));
    header->setDefaultSectionSize(TasWindowSizeAdjuster::Scaled(header->defaultSectionSize(), factor));
    for (int i = 0; i < sizes.size(); ++i)
        header->resizeSection(i, TasWindowSizeAdjuster::Scaled(sizes[i], factor));
}

void scaleGrid(QTableView* grid, double factor)
{
    scaleHeader(grid->horizontalHeader(), factor);
    scaleHeader(grid->verticalHeader(), factor);
    const int headingHeight = grid->horizontalHeader()->minimumHeight();
    if (headingHeight > 0)
        grid->horizontalHeader()->setMinimumHeight(TasWindowSizeAdjuster::Scaled(headingHeight, factor));
}

bool placedByLayout(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(widget) >= 0;
}

void scaleChildren(QWidget* parent, double factor)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (!placedByLayout(widget)) {
            scaleConstraints(widget, factor);
            scaleGeometry(widget, factor);
        }
        if (auto* grid = qobject_cast<QTableView*>(widget))
            scaleGrid(grid, factor);
        scaleChildren(widget, factor);
    }
}

} // namespace

int TasWindowSizeAdjuster::Scaled(int value, double factor)
{
    return int(std::trunc(double(value) * factor));
}

void TasWindowSizeAdjuster::ScaleWindow(QWidget* window, bool compensateCaption, double dotsPerInch)
{
    Q_UNUSED(compensateCaption)
    if (!window)
        return;
    // A non-positive density means look it up: the window's screen, else the primary screen, else
    // the design density, which then leaves the window unchanged.
    if (dotsPerInch <= 0) {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        dotsPerInch = screen ? screen->logicalDotsPerInch() : DesignDotsPerInch;
    }
    if (qFuzzyCompare(dotsPerInch, DesignDotsPerInch))
        return;
    const double factor = dotsPerInch / DesignDotsPerInch;
    scaleConstraints(window, factor);
    scaleGeometry(window, factor);
    scaleChildren(window, factor);
}

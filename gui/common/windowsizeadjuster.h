#pragma once

class QWidget;

// Scales a window designed at 96 pixels per inch to the screen's logical
// pixel density when the window is created: its size constraints, position
// and size, and those of every control inside it, recursively (grids also
// their row heights, column widths and heading height). Controls placed by a
// layout are left to it. Fonts follow the density by themselves.
class TasWindowSizeAdjuster final {
public:
    static constexpr double DesignDotsPerInch = 96.0;

    // dotsPerInch 0: the logical density of the window's screen.
    // compensateCaption: kept for the callers' sake; a window's geometry here
    // is its client area, which the window manager's frame never eats into,
    // so there is nothing to compensate.
    static void ScaleWindow(QWidget* window, bool compensateCaption = true, double dotsPerInch = 0);

    // value × factor, truncated.
    static int Scaled(int value, double factor);
};

// Shorthand used by every window's constructor.
inline void ScaleWindow(QWidget* window, bool compensateCaption = true)
{
    TasWindowSizeAdjuster::ScaleWindow(window, compensateCaption);
}

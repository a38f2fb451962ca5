#pragma once

#include <QString>
#include <QStringList>

// How the graphs combine the rows that fall on one point or cell.
enum class TasRepeatMode : int {
    Average = 0,
    Sum = 1,
    Max = 2,
    Min = 3,
    // 3D only: each cell shows the mean of the cells with rows in the 3x3
    // block around it, so that a broad good region stands out from a lone
    // spike.
    Plateau = 4,
};

namespace TasRepeatModes {

// "Average", "Sum", "Max", "Min" and, with plateau, "Plateau (3x3 mean)";
// the item index is the mode.
QStringList Texts(bool plateau);

} // namespace TasRepeatModes

// The colour ramp of the scatter points: from black at the smallest value to
// pure green at the largest. Gives the green part (0 ... 255; red and blue
// stay 0), or -1 when the span is 0.
int RampGreen(double value, double smallest, double largest);

#pragma once

#include <QColor>
#include <QStringList>
#include <QVector>

class QCPAxis;
class QCustomPlot;

// Drawing steps the 2D and 3D graphs share.
namespace GraphDrawing {

// The default colour of points and the line.
QColor DefaultColour();

// Points coloured on the black-to-green ramp: one point series per green
// level (green -1: the default colour), so that a million points stay one
// pass of drawing per level.
void AddRampScatter(QCustomPlot* plot, const QVector<double>& x, const QVector<double>& y,
                    const QVector<int>& green, double size);

// Axis ticks: one labelled tick per position 0 ... labels - 1 (every n-th
// when there are too many to read); day numbers shown as dates, times or
// both by the rule's kind; or plain numbers.
void SetLabelTicks(QCPAxis* axis, const QStringList& labels);
void SetDayTicks(QCPAxis* axis, int kind);
void SetNumberTicks(QCPAxis* axis);
// A day number as the date axis counts (seconds since 1970).
double DayToAxis(double day);

} // namespace GraphDrawing

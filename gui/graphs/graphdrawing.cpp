/*
 * Helpers for drawing on QCustomPlot charts: a scatter split into one graph per colour level, and
 * axis tickers for text labels, day values and plain numbers.
 */
#include "gui/graphs/graphdrawing.h"

#include "engine/valueforms.h"

#include <qcustomplot.h>

#include <QHash>

QColor GraphDrawing::DefaultColour()
{
    return QColor(30, 90, 200);
}

void GraphDrawing::AddRampScatter(QCustomPlot* plot, const QVector<double>& x, const QVector<double>& y,
                                  const QVector<int>& green, double size)
{
    // Points are grouped by their green value so that each level becomes one QCPGraph; green and y
    // must have at least as many entries as x.
    QHash<int, QPair<QVector<double>, QVector<double>>> levels;
    for (int i = 0; i < x.size(); ++i) {
        auto& level = levels[green[i]];
        level.first.append(x[i]);
        level.second.append(y[i]);
    }
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        QCPGraph* graph = plot->addGraph();
        // A negative level uses the default blue; otherwise the level is the green channel, with
        // red and blue at zero. For example, 128 gives QColor(0, 128, 0).
        const QColor colour = it.key() < 0 ? DefaultColour() : QColor(0, it.key(), 0);
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, size));
        graph->setData(it.value().first, it.value().second);
    }
}

void GraphDrawing::SetLabelTicks(QCPAxis* axis, const QStringList& labels)
{
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    // The step rounds labels/25 up, so at most 25 ticks are labelled. For example, 60 labels give
    // step (60+24)/25 = 3, with ticks at 0, 3, …, 57. An empty list gives step 1 and no ticks.
    const int step = qMax(1, int((labels.size() + 24) / 25));
    for (int i = 0; i < labels.size(); i += step)
        ticker->addTick(i, labels[i]);
    axis->setTicker(ticker);
    axis->setSubTicks(false);
}

double GraphDrawing::DayToAxis(double day)
{
    // Shifts the day value by 25569 and scales it by 86400 seconds per day into the seconds that
    // the date-time ticker reads. For example, 25570 gives 86400.
    return (day - 25569.0) * 86400.0;
}

void GraphDrawing::SetDayTicks(QCPAxis* axis, int kind)
{
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    // UTC keeps the ticks from being moved by the local time zone.
    ticker->setTimeZone(QTimeZone::utc());
    ticker->setDateTimeFormat(kind == otDate ? QStringLiteral("yyyy-MM-dd")
                                             : kind == otTime ? QStringLiteral("hh:mm:ss")
                                                              : QStringLiteral("yyyy-MM-dd\nhh:mm"));
    axis->setTicker(ticker);
    axis->setSubTicks(true);
}

void GraphDrawing::SetNumberTicks(QCPAxis* axis)
{
    axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    axis->setSubTicks(true);
}

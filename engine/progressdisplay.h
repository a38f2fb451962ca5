#pragma once

#include "engine/datetime.h"

#include <QLocale>
#include <QString>
#include <QVector>

class TOptimizationGlobalStateObject;
class TOptimizationStateObject;

// Colours of a node's status cell.
enum class TasNodeStatus { None, Red, Yellow, Green };

// One row of the progress grid.
struct TasNodeProgressRow {
    QString Node;       // "LOCAL" or the node's key
    QString StatusText; // "12 sec" while a node that has completed cases fails
    TasNodeStatus Status = TasNodeStatus::None;
    QString TotalCases;
    QString Speed;      // "N/A" or "12.3 cpm"
};

// What the progress controls show.
struct TasProgressFigures {
    int TotalBar = 0;       // 0 .. 10000
    int SpeedBar = 0;       // cases per minute, rounded
    QString Progress;       // "10 / 2.50 mil"
    QString Percent;        // "0.40%"
    QString Speed;          // "3.5 cpm"
    QString Completion;     // expected time until completion
    bool CompletionShown = true; // false: leave the shown text as it is
    QVector<TasNodeProgressRow> Nodes;
};

// The run's progress figures and texts, shared by the window and the
// console. Keeps the completion estimate: a later, larger estimate does not
// replace a shown smaller one until the estimate is discarded.
class TasProgressDisplay final {
public:
    explicit TasProgressDisplay(const QLocale& locale = QLocale::system());

    // The figures of a running run; now is the local time, tickCount the
    // steady clock in ms (for the failure seconds of the nodes).
    TasProgressFigures Update(const TOptimizationStateObject& generator, const TOptimizationGlobalStateObject& global,
                              TDateTime now, quint64 tickCount);
    // The figures when no run is running: everything empty and at 0; the
    // estimate is discarded.
    TasProgressFigures Clear();

    // Applying the CPU level discards the estimate, so the next one is shown
    // whatever its size.
    void DiscardEstimate() { m_estimate = 0; }
    double Estimate() const { return m_estimate; }

    // "Completion Time - yyyy/mm/dd hh:nn:ss" (now + the estimate), or "N/A".
    QString NodeCompletionText(TDateTime now) const;

    QString TotalText(qint64 total) const;
    QString DurationText(double days) const;
    QString SpeedText(double casesPerMinute) const;

private:
    QLocale m_locale;
    double m_estimate = 0;
};

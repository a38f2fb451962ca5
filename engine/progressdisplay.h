#pragma once

#include "engine/datetime.h"

#include <QLocale>
#include <QString>
#include <QVector>

#include <deque>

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
    QString Lost;           // "3 lost" when cases were given up, else empty
    bool CompletionShown = true; // false: leave the shown text as it is
    QVector<TasNodeProgressRow> Nodes;
};

// The run's progress figures and texts, shared by the window and the
// console. The completion estimate follows the current pace: the cases done
// over the last few minutes of updates (since the start while there are
// fewer), so that it grows when a node drops out and shrinks when one joins.
// Lost cases (given up without a result) are counted apart from the done
// ones; the generator's count holds both.
class TasProgressDisplay final {
public:
    explicit TasProgressDisplay(const QLocale& locale = QLocale::system());

    // How far back the pace looks, and the least span it is measured over
    // before the pace since the start gives way to it (days).
    static constexpr double PaceWindow = 3.0 / 1440;
    static constexpr double PaceMinimumSpan = 20.0 / 86400;

    // The figures of a running run; now is the local time, tickCount the
    // steady clock in ms (for the failure seconds of the nodes), lost the
    // cases given up so far.
    TasProgressFigures Update(const TOptimizationStateObject& generator, const TOptimizationGlobalStateObject& global,
                              TDateTime now, quint64 tickCount, qint64 lost = 0);
    // The figures of a run that is not running (suspended, or reopened from
    // a project): its counts, percentage and each node's count and average
    // speed, without a current speed or a completion estimate. With no case
    // planned or counted, as Clear().
    TasProgressFigures Stopped(const TOptimizationStateObject& generator, const TOptimizationGlobalStateObject& global,
                               qint64 lost = 0);
    // The figures when no run is running: everything empty and at 0; the
    // estimate is discarded.
    TasProgressFigures Clear();

    // The pace changes when the CPU level is applied: the estimate and the
    // pace measured so far are discarded.
    void DiscardEstimate()
    {
        m_estimate = 0;
        m_samples.clear();
    }
    double Estimate() const { return m_estimate; }

    // "Completion Time - yyyy/mm/dd hh:nn:ss" (now + the estimate), or "N/A".
    QString NodeCompletionText(TDateTime now) const;

    QString TotalText(qint64 total) const;
    QString DurationText(double days) const;
    QString SpeedText(double casesPerMinute) const;

private:
    struct Sample {
        TDateTime At;
        qint64 Done;
    };
    // Cases per day at the current pace; 0 when nothing was done lately.
    double pace(TDateTime now, qint64 done, TDateTime start);
    TasNodeProgressRow nodeRow(const TOptimizationStateObject& node, bool onlyNode, const QString& runSpeed,
                               bool running, quint64 tickCount) const;
    void countTexts(TasProgressFigures& f, qint64 done, qint64 total, qint64 lost) const;

    QLocale m_locale;
    double m_estimate = 0;
    std::deque<Sample> m_samples;
};

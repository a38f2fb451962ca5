/*
 * Turns the generator state's counters and the run-wide state into the texts and bar positions of
 * the progress controls. Update serves a running run: it adds a (time, done) sample through pace
 * and keeps the completion estimate that NodeCompletionText later reads. Stopped and Clear discard
 * the estimate and the samples, so the next Update measures its pace afresh. The count, bar and
 * percentage come from countTexts, and each node's row from nodeRow.
 */
#include "engine/progressdisplay.h"

#include "engine/optimizationstate.h"

#include <cmath>

TasProgressDisplay::TasProgressDisplay(const QLocale& locale)
    : m_locale(locale)
{
    // Without group separators, 1234.5 cases per minute shows as "1234.5 cpm" rather than with a
    // thousands separator.
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

QString TasProgressDisplay::TotalText(qint64 total) const
{
    // Examples: 1500000000 gives "1.50 bil", 2500000 gives "2.50 mil", and 999999 is printed as it
    // is, without the locale.
    if (total >= 1000000000LL)
        return m_locale.toString(double(total) / 1e9, 'f', 2) + QStringLiteral(" bil");
    if (total < 1000000LL)
        return QString::number(total);
    return m_locale.toString(double(total) / 1e6, 'f', 2) + QStringLiteral(" mil");
}

QString TasProgressDisplay::SpeedText(double casesPerMinute) const
{
    return m_locale.toString(casesPerMinute, 'f', 1) + QStringLiteral(" cpm");
}

QString TasProgressDisplay::DurationText(double days) const
{
    // Past a year only years are shown, so 730 days gives "2.00 years ".
    if (days > 365)
        return m_locale.toString(days / 365, 'f', 2) + QStringLiteral(" years ");
    const double whole = std::floor(days);
    // The day's fraction becomes the clock part: 1.5 days gives "1 day 12:00:00".
    const QString clock = DateTime::ToTime(days - whole).toString(QStringLiteral("HH:mm:ss"));
    if (whole >= 1)
        return QString::number(qint64(whole)) + (whole == 1 ? QStringLiteral(" day ") : QStringLiteral(" days "))
            + clock;
    return clock;
}

QString TasProgressDisplay::NodeCompletionText(TDateTime now) const
{
    // The estimate is 0 whenever none is held; only Update sets another value.
    if (m_estimate == 0)
        return QStringLiteral("N/A");
    return QStringLiteral("Completion Time - ")
        + DateTime::ToDateTime(now + m_estimate).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void TasProgressDisplay::countTexts(TasProgressFigures& f, qint64 done, qint64 total, qint64 lost) const
{
    // The bar and the percentage say how far the run is: lost cases are
    // behind it too. The count says how many have a result.
    if (total > 0)
        f.TotalBar = int(qMin<double>(10000.0, std::nearbyint(10000.0 * double(done) / double(total))));
    else
        f.TotalBar = done > 0 ? 10000 : 0;
    // Clamped so that more lost than done cases never shows a negative count.
    const qint64 stored = qMax<qint64>(0, done - lost);
    f.Progress = QString::number(stored) + QStringLiteral(" / ") + TotalText(total);
    f.Percent = total > 0 ? m_locale.toString(double(done) / double(total) * 100.0, 'f', 2) + QLatin1Char('%')
                          : m_locale.toString(0.0, 'f', 2) + QLatin1Char('%');
    if (lost > 0)
        f.Lost = QString::number(lost) + QStringLiteral(" lost");
}

double TasProgressDisplay::pace(TDateTime now, qint64 done, TDateTime start)
{
    // Any sample later than now, or a count below the last one, means the older samples no longer
    // apply, so all of them are dropped.
    if (!m_samples.empty() && (now < m_samples.back().At || done < m_samples.back().Done))
        m_samples.clear(); // a new run, or the clock went back
    m_samples.push_back({now, done});
    // Keep one sample at or beyond the window's start, to measure across it.
    while (m_samples.size() > 2 && now - m_samples[1].At >= PaceWindow)
        m_samples.pop_front();
    const Sample& oldest = m_samples.front();
    const double span = now - oldest.At;
    // Times are in days, so the result is cases per day; below the 20-second minimum span the
    // average since the start is used instead.
    if (span >= PaceMinimumSpan)
        return double(done - oldest.Done) / span;
    const double sinceStart = now - start;
    return sinceStart > 0 ? double(done) / sinceStart : 0.0;
}

TasNodeProgressRow TasProgressDisplay::nodeRow(const TOptimizationStateObject& node, bool onlyNode,
                                               const QString& runSpeed, bool running, quint64 tickCount) const
{
    TasNodeProgressRow row;
    // Red for a bad node wins over everything; a stopped run shows no colour; a node with no case
    // yet, or one that is failing, shows yellow.
    row.Node = node.LocalNode ? QStringLiteral("LOCAL") : node.ComputerName;
    if (node.BadNode) {
        row.Status = TasNodeStatus::Red;
    } else if (!running) {
        row.Status = TasNodeStatus::None;
    } else if (node.IterationCount == 0) {
        row.Status = TasNodeStatus::Yellow;
    } else if (node.FailureCount == 0) {
        row.Status = TasNodeStatus::Green;
    } else {
        row.Status = TasNodeStatus::Yellow;
        // A tick count below FailureStart shows 0 seconds rather than wrapping around.
        const quint64 elapsed = tickCount >= node.FailureStart ? tickCount - node.FailureStart : 0;
        row.StatusText = QString::number(elapsed / 1000) + QStringLiteral(" sec");
    }
    row.TotalCases = QString::number(node.IterationCount);
    // A lone node of a running run shows the run's speed; otherwise the average, e.g. 600 cases
    // over 0.25 days is 600 / 360, "1.7 cpm".
    if (node.TimeConsumed == 0)
        row.Speed = QStringLiteral("N/A");
    else if (onlyNode && running)
        row.Speed = runSpeed;
    else
        row.Speed = SpeedText(double(node.IterationCount) / (node.TimeConsumed * DateTime::MinutesPerDay));
    return row;
}

TasProgressFigures TasProgressDisplay::Update(const TOptimizationStateObject& generator,
                                              const TOptimizationGlobalStateObject& global, TDateTime now,
                                              quint64 tickCount, qint64 lost)
{
    TasProgressFigures f;
    const qint64 done = generator.IterationCount;
    const qint64 total = global.TotalCases;
    countTexts(f, done, total, lost);

    const double minutes = (now - generator.CurrentStart) * DateTime::MinutesPerDay;
    const double speed = minutes > 0 ? double(done) / minutes : 0.0;
    f.SpeedBar = int(std::nearbyint(speed));
    f.Speed = SpeedText(speed);

    const double perDay = pace(now, done, generator.CurrentStart);
    // With 10 or fewer cases done no completion is shown, and the estimate held from earlier stays
    // as it was.
    if (done <= 10) {
        f.Completion.clear();
    } else {
        // Example: total 1000, done 400 and a pace of 1200 per day give 0.5 days, shown as
        // "12:00:00"; -1 marks the lack of any pace.
        const double estimate = perDay > 0 ? double(total - done) / perDay : -1;
        if (!std::isfinite(estimate) || estimate < 0) {
            // Nothing sensible to show (more cases counted than planned, or
            // none done lately): no estimate.
            m_estimate = 0;
            f.Completion.clear();
        } else {
            m_estimate = estimate;
            f.Completion = DurationText(estimate);
        }
    }

    for (int i = 0; i < global.NodeCount(); ++i)
        f.Nodes.append(nodeRow(*global.Node(i), global.NodeCount() == 1, f.Speed, true, tickCount));
    return f;
}

TasProgressFigures TasProgressDisplay::Stopped(const TOptimizationStateObject& generator,
                                               const TOptimizationGlobalStateObject& global, qint64 lost)
{
    const qint64 done = generator.IterationCount;
    const qint64 total = global.TotalCases;
    // With nothing planned or counted the figures are those of Clear.
    if (done == 0 && total == 0)
        return Clear();
    m_estimate = 0;
    m_samples.clear();
    TasProgressFigures f;
    countTexts(f, done, total, lost);
    for (int i = 0; i < global.NodeCount(); ++i)
        f.Nodes.append(nodeRow(*global.Node(i), false, QString(), false, 0));
    return f;
}

TasProgressFigures TasProgressDisplay::Clear()
{
    m_estimate = 0;
    m_samples.clear();
    TasProgressFigures f;
    f.CompletionShown = true;
    return f;
}

#include "engine/progressdisplay.h"

#include "engine/optimizationstate.h"

#include <cmath>

TasProgressDisplay::TasProgressDisplay(const QLocale& locale)
    : m_locale(locale)
{
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

QString TasProgressDisplay::TotalText(qint64 total) const
{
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
    if (days > 365)
        return m_locale.toString(days / 365, 'f', 2) + QStringLiteral(" years ");
    const double whole = std::floor(days);
    const QString clock = DateTime::ToTime(days - whole).toString(QStringLiteral("HH:mm:ss"));
    if (whole >= 1)
        return QString::number(qint64(whole)) + (whole == 1 ? QStringLiteral(" day ") : QStringLiteral(" days "))
            + clock;
    return clock;
}

QString TasProgressDisplay::NodeCompletionText(TDateTime now) const
{
    if (m_estimate == 0)
        return QStringLiteral("N/A");
    return QStringLiteral("Completion Time - ")
        + DateTime::ToDateTime(now + m_estimate).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

TasProgressFigures TasProgressDisplay::Update(const TOptimizationStateObject& generator,
                                              const TOptimizationGlobalStateObject& global, TDateTime now,
                                              quint64 tickCount)
{
    TasProgressFigures f;
    const qint64 done = generator.IterationCount;
    const qint64 total = global.TotalCases;
    if (total > 0)
        f.TotalBar = int(qMin<double>(10000.0, std::nearbyint(10000.0 * double(done) / double(total))));
    else
        f.TotalBar = done > 0 ? 10000 : 0;

    const double minutes = (now - generator.CurrentStart) * DateTime::MinutesPerDay;
    const double speed = minutes > 0 ? double(done) / minutes : 0.0;
    f.SpeedBar = int(std::nearbyint(speed));
    f.Speed = SpeedText(speed);
    f.Progress = QString::number(done) + QStringLiteral(" / ") + TotalText(total);
    f.Percent = total > 0 ? m_locale.toString(double(done) / double(total) * 100.0, 'f', 2) + QLatin1Char('%')
                          : m_locale.toString(0.0, 'f', 2) + QLatin1Char('%');

    if (done <= 10) {
        f.Completion.clear();
    } else {
        const double estimate = (now - generator.CurrentStart) / double(done) * double(total - done);
        if (!std::isfinite(estimate) || estimate < 0) {
            // Nothing sensible to show (more cases counted than planned): the
            // text stays as it is.
            m_estimate = 0;
            f.CompletionShown = false;
        } else if (m_estimate == 0 || estimate < m_estimate) {
            m_estimate = estimate;
            f.Completion = DurationText(estimate);
        } else {
            f.Completion = DurationText(m_estimate);
        }
    }

    for (int i = 0; i < global.NodeCount(); ++i) {
        const TOptimizationStateObject& node = *global.Node(i);
        TasNodeProgressRow row;
        row.Node = node.LocalNode ? QStringLiteral("LOCAL") : node.ComputerName;
        if (node.BadNode) {
            row.Status = TasNodeStatus::Red;
        } else if (node.IterationCount == 0) {
            row.Status = TasNodeStatus::Yellow;
        } else if (node.FailureCount == 0) {
            row.Status = TasNodeStatus::Green;
        } else {
            row.Status = TasNodeStatus::Yellow;
            const quint64 elapsed = tickCount >= node.FailureStart ? tickCount - node.FailureStart : 0;
            row.StatusText = QString::number(elapsed / 1000) + QStringLiteral(" sec");
        }
        row.TotalCases = QString::number(node.IterationCount);
        if (node.TimeConsumed == 0)
            row.Speed = QStringLiteral("N/A");
        else if (global.NodeCount() == 1)
            row.Speed = f.Speed;
        else
            row.Speed = SpeedText(double(node.IterationCount) / (node.TimeConsumed * DateTime::MinutesPerDay));
        f.Nodes.append(row);
    }
    return f;
}

TasProgressFigures TasProgressDisplay::Clear()
{
    m_estimate = 0;
    TasProgressFigures f;
    f.CompletionShown = true;
    return f;
}

/*
 * Builds a chart's working bars from daily bars: it keeps only the days the time frame shows, cuts
 * at LastDate, trims to DaysToLoad and resamples. It also maps a system's start and end dates onto
 * bar indexes.
 */
#include "node/barselection.h"

#include "node/barresampler.h"
#include "node/chartvalues.h"

namespace QuorvantaNode {

TasPriceBars TasBarSelection::Select(
    const TasPriceBars& daily, const TasChartSettings& settings, const TasBarType& type)
{
    TasPriceBars kept;
    kept.reserve(daily.size());
    for (const TasPriceBar& bar : daily) {
        // Stopping at the first bar past LastDate assumes daily is in ascending date order.
        if (settings.LastDate.isValid() && bar.Date > settings.LastDate)
            break;
        if (TasChartValues::DayShown(settings, bar.Date))
            kept.append(bar);
    }
    if (settings.DaysToLoad > 0 && !kept.isEmpty()) {
        if (settings.CalendarDays) {
            const QDate reference = settings.LastDate.isValid() ? settings.LastDate : kept.last().Date;
            // With DaysToLoad 5 and reference day D, from is D minus 4, which keeps the five
            // calendar days D-4 through D.
            const QDate from = reference.addDays(-(settings.DaysToLoad - 1));
            qsizetype drop = 0;
            while (drop < kept.size() && kept[drop].Date < from)
                ++drop;
            kept.remove(0, drop);
        } else if (kept.size() > settings.DaysToLoad) {
            kept.remove(0, kept.size() - settings.DaysToLoad);
        }
    }
    return TasBarResampler::Resample(kept, type);
}

void TasBarSelection::TradingPeriod(
    const TasPriceBars& bars, const QDate& start, const QDate& end, int& first, int& last)
{
    first = 0;
    // An invalid start keeps first at 0, while a start after every bar leaves first at
    // bars.size(), so first > last.
    while (first < bars.size() && start.isValid() && bars[first].Date < start)
        ++first;
    last = int(bars.size()) - 1;
    while (last >= 0 && end.isValid() && bars[last].Date > end)
        --last;
}

} // namespace QuorvantaNode

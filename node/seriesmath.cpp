/*
 * Turns price bars into per-bar indicator series. Prices copies one bar field into a plain vector,
 * and Sma and Rsi turn such a vector into moving values. PriorHighest and PriorLowest both use
 * priorExtreme to track channel extremes over the bars before each one. Every result has the same
 * length as its input, with NaN wherever there is not yet enough history.
 */
#include "node/seriesmath.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace QuorvantaNode {

namespace {

constexpr double notYet = std::numeric_limits<double>::quiet_NaN();

// Extreme of the window [i - length, i - 1] for every i, with a monotonic
// queue so that long channels stay linear.
template <typename Better>
QVector<double> priorExtreme(const TasPriceBars& bars, int length, double TasPriceBar::*field, Better better)
{
    // Positions before index length keep NaN, and a length below 1 leaves every position NaN.
    QVector<double> out(bars.size(), notYet);
    if (length < 1)
        return out;
    std::deque<qsizetype> window;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        // This is read before bar i is pushed, so the front is the best of the length bars before
        // i and never bar i itself.
        if (i >= length)
            out[i] = bars[window.front()].*field;
        // Drops back entries that are not strictly better than bar i, so on a tie the newer index
        // stays. Example with highs 5, 3, 4: pushing 4 removes 3, and the deque holds the indices
        // of 5 and 4.
        while (!window.empty() && !better(bars[window.back()].*field, bars[i].*field))
            window.pop_back();
        window.push_back(i);
        // Evicts the index that falls out of the range [i - length + 1, i], so the front read at
        // step i + 1 lies within the window that step needs.
        while (window.front() <= i - length)
            window.pop_front();
    }
    return out;
}

} // namespace

QVector<double> TasSeriesMath::Prices(const TasPriceBars& bars, const QString& which)
{
    double TasPriceBar::*field = &TasPriceBar::Close;
    if (which == QLatin1String("Open"))
        field = &TasPriceBar::Open;
    else if (which == QLatin1String("High"))
        field = &TasPriceBar::High;
    else if (which == QLatin1String("Low"))
        field = &TasPriceBar::Low;
    QVector<double> out;
    out.reserve(bars.size());
    for (const TasPriceBar& bar : bars)
        out.append(bar.*field);
    return out;
}

QVector<double> TasSeriesMath::Sma(const QVector<double>& values, int length)
{
    QVector<double> out(values.size(), notYet);
    if (length < 1)
        return out;
    double sum = 0.0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        sum += values[i];
        if (i >= length)
            sum -= values[i - length];
        // The first average appears at index length - 1. Example with length 3 and values 1, 2, 3,
        // 4: out[2] = 2 and out[3] = 3.
        if (i >= length - 1)
            out[i] = sum / length;
    }
    return out;
}

QVector<double> TasSeriesMath::Rsi(const QVector<double>& closes, int length)
{
    QVector<double> out(closes.size(), notYet);
    // The first RSI needs length changes, which means length + 1 closes, so the first value lands
    // at index length.
    if (length < 1 || closes.size() <= length)
        return out;
    double gain = 0.0;
    double loss = 0.0;
    for (qsizetype i = 1; i <= length; ++i) {
        const double change = closes[i] - closes[i - 1];
        (change > 0 ? gain : loss) += std::fabs(change);
    }
    // The seed is the plain mean of the first length gains and losses. Later steps use Wilder
    // smoothing.
    gain /= length;
    loss /= length;
    auto rsi = [](double g, double l) {
        // With no losses the result is 100 if there were gains and 50 if the prices were flat,
        // which avoids dividing by zero.
        if (l <= 0.0)
            return g > 0.0 ? 100.0 : 50.0;
        return 100.0 - 100.0 / (1.0 + g / l);
    };
    out[length] = rsi(gain, loss);
    for (qsizetype i = length + 1; i < closes.size(); ++i) {
        const double change = closes[i] - closes[i - 1];
        // Example with length 14: new gain = (13 × old gain + this gain) / 14.
        gain = (gain * (length - 1) + std::max(change, 0.0)) / length;
        loss = (loss * (length - 1) + std::max(-change, 0.0)) / length;
        out[i] = rsi(gain, loss);
    }
    return out;
}

QVector<double> TasSeriesMath::PriorHighest(const TasPriceBars& bars, int length)
{
    return priorExtreme(bars, length, &TasPriceBar::High, [](double kept, double next) { return kept > next; });
}

QVector<double> TasSeriesMath::PriorLowest(const TasPriceBars& bars, int length)
{
    return priorExtreme(bars, length, &TasPriceBar::Low, [](double kept, double next) { return kept < next; });
}

} // namespace QuorvantaNode

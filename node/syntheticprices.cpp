/*
 * Generates reproducible daily bars for "SYN<digits>" symbols: IsSynthetic turns the digits into a
 * seed, and Generate feeds that seed into a SplitMix64 sequence whose draws perturb a running
 * close, one bar per weekday. Each bar's open, close, high, low and volume take their draws in
 * that fixed order, so reordering or adding a draw changes every later bar for every seed.
 */
#include "node/syntheticprices.h"

#include <algorithm>
#include <cmath>

namespace QuorvantaNode {

namespace {

class SplitMix64 {
public:
    explicit SplitMix64(quint64 seed)
        : m_state(seed)
    {
    }

    quint64 Next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), exact in binary.
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

    // Approximately standard normal: the sum of twelve uniforms less six.
    double Normal()
    {
        // Each uniform has mean 0.5 and variance 1/12, so twelve of them sum to mean 6 and
        // variance 1; subtracting 6 centres the result, which can never leave -6..6.
        double sum = 0.0;
        for (int i = 0; i < 12; ++i)
            sum += Uniform();
        return sum - 6.0;
    }

private:
    quint64 m_state;
};

double cents(double value)
{
    // Rounds to whole cents, e.g. 57.126 becomes 57.13.
    return std::round(value * 100.0) / 100.0;
}

} // namespace

bool TasSyntheticPrices::IsSynthetic(const QString& symbol, quint64& seed)
{
    // A length of 4 to 21 leaves 1 to 18 characters after "SYN", few enough that any such digit
    // string fits in a quint64.
    if (symbol.size() < 4 || symbol.size() > 21 || !symbol.startsWith(QLatin1String("SYN"), Qt::CaseInsensitive))
        return false;
    const QStringView digits = QStringView(symbol).mid(3);
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok);
    if (!ok)
        return false;
    seed = value;
    return true;
}

TasPriceBars TasSyntheticPrices::Generate(quint64 seed)
{
    SplitMix64 random(seed);
    TasPriceBars bars;
    bars.reserve(5500);
    // The starting level is 50 plus seed modulo 151, so 50 to 200; seed 7 starts at 57.
    double close = 50.0 + double(seed % 151);
    const QDate last(2020, 12, 31);
    for (QDate day(2000, 1, 3); day <= last; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        TasPriceBar bar;
        bar.Date = day;
        bar.Open = cents(std::max(0.01, close * (1.0 + 0.003 * random.Normal())));
        close = cents(std::max(0.01, close * (1.0 + 0.0003 + 0.012 * random.Normal())));
        bar.Close = close;
        bar.High = cents(std::max(bar.Open, bar.Close) * (1.0 + 0.006 * random.Uniform()));
        bar.Low = cents(std::max(0.01, std::min(bar.Open, bar.Close) * (1.0 - 0.006 * random.Uniform())));
        bar.Volume = double(1000000 + (random.Next() % 4000000));
        bars.append(bar);
    }
    return bars;
}

} // namespace QuorvantaNode

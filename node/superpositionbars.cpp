/*
 * Rebuilds price bars from price movement instead of time. For every kind but None, Build hands
 * the work to Builder. Builder walks each source bar along an open, extreme, extreme, close path
 * and spreads the bar's volume along that path. nextEvent finds the nearest threshold crossing,
 * and fire updates the kind's state and closes a bar. A day break also closes the forming bar, and
 * limits on bars per source bar and in total end the build with an error. PeriodsPerYear estimates
 * how often bars occur from their first and last dates.
 */
#include "node/superpositionbars.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace QuorvantaNode {

namespace {

using Type = TasSuperPosition::Type;

// TickRange sizes count ticks of this size. Example: a Size of 25 gives a range of 0.25.
constexpr double TickRangeTick = 0.01;

// Where the line being walked makes something happen: the share of what is
// left of the line (and of its volume) up to that point, and the price there.
struct Event {
    // This is relative to the volume still left on the current leg, not to the whole source bar.
    double Fraction = 0.0;
    double Price = 0.0;
};

// Walks the source bars' price path and cuts it into bars. The kind's state
// (brick levels, the Kagi or column extreme, the last lines) lives in
// m_direction, m_top, m_bottom and m_lines.
class Builder {
public:
    Builder(const TasSuperPosition& superPosition, TasPriceBars& out)
        : m_sp(superPosition)
        , m_out(out)
    {
    }

    bool Run(const TasPriceBars& source, QString& error)
    {
        for (qsizetype i = 0; i < source.size(); ++i) {
            const TasPriceBar& s = source[i];
            m_date = s.Date;
            m_sourceOpen = s.Open;
            m_closedInSource = 0;
            // With the day break each source bar restarts from its own open, which resets the
            // kind's state. Without it, the price moves from the previous close to the new open as
            // a gap that carries no volume.
            if (i == 0 || m_sp.BreakOnDayChange)
                start(s.Open);
            else if (!walk(s.Open, 0.0))
                return failed(error);
            if (!walkSourceBar(s))
                return failed(error);
            // LineBreak has no targets inside a bar: only each source close can add a line.
            if (m_sp.Kind == Type::LineBreak && !lineBreakClose(s.Close))
                return failed(error);
            // The day break closes whatever formed during this source bar, but only if it saw a
            // move or some volume.
            if (m_sp.BreakOnDayChange && m_touched && !closeBar())
                return failed(error);
        }
        // The last forming bar is emitted even though no threshold closed it.
        if (m_touched)
            m_out.append(finished());
        return true;
    }

private:
    bool failed(QString& error) const
    {
        error = m_error;
        return false;
    }

    bool walkSourceBar(const TasPriceBar& s)
    {
        // An up bar goes open, low, high, close, and a down bar goes open, high, low, close.
        // Example with open 10, low 9, high 12, close 11: the legs are 1, 3 and 1 for a length of
        // 5, so a volume of 100 splits into 20, 60 and 20.
        const bool up = s.Close >= s.Open;
        const double path[] = { s.Open, up ? s.Low : s.High, up ? s.High : s.Low, s.Close };
        double length = 0.0;
        for (int k = 0; k < 3; ++k)
            length += std::fabs(path[k + 1] - path[k]);
        // A bar with no range puts all its volume at the open. The negated test also catches NaN.
        if (!(length > 0.0))
            return walk(s.Open, s.Volume);
        for (int k = 0; k < 3; ++k)
            if (!walk(path[k + 1], s.Volume * std::fabs(path[k + 1] - path[k]) / length))
                return false;
        return true;
    }

    void start(double price)
    {
        m_price = price;
        m_anchor = price;
        m_direction = 0;
        m_top = price;
        m_bottom = price;
        m_lines.clear();
        begin(price);
    }

    void begin(double price)
    {
        // A MoBar opens on the tick grid so that its targets are measured from a rounded price.
        const double open = m_sp.Kind == Type::MoBar ? onTick(price) : price;
        m_bar = TasPriceBar { m_date, open, price, price, price, 0.0 };
        m_touched = false;
    }

    double onTick(double price) const { return std::round(price / m_sp.TickSize) * m_sp.TickSize; }

    TasPriceBar finished() const
    {
        TasPriceBar bar = m_bar;
        bar.Date = m_date;
        if (m_sp.Kind == Type::MoBar) {
            bar.High = onTick(bar.High);
            bar.Low = onTick(bar.Low);
            bar.Close = onTick(bar.Close);
        }
        return bar;
    }

    bool closeBar()
    {
        m_out.append(finished());
        // m_closedInSource is reset for each source bar, so this limit applies per source bar.
        if (++m_closedInSource > TasSuperPositionBars::MaxBarsPerSourceBar) {
            m_error = QStringLiteral("the superposition %1 makes more than %2 bars of the bar of %3")
                          .arg(m_sp.ToText())
                          .arg(TasSuperPositionBars::MaxBarsPerSourceBar)
                          .arg(m_date.toString(Qt::ISODate));
            return false;
        }
        if (m_out.size() > TasSuperPositionBars::MaxBars) {
            m_error = QStringLiteral("the superposition %1 makes more than %2 bars")
                          .arg(m_sp.ToText())
                          .arg(TasSuperPositionBars::MaxBars);
            return false;
        }
        // The next bar opens at the previous bar's close, so there is no gap between rebuilt bars.
        begin(m_bar.Close);
        return true;
    }

    // Moves the price in a straight line to `to`, with `volume` spread evenly
    // along it, closing bars at every threshold crossed.
    bool walk(double to, double volume)
    {
        double left = volume;
        for (;;) {
            const std::optional<Event> event = nextEvent(to, left);
            if (!event) {
                extend(to, left);
                return true;
            }
            // The share of the remaining volume that is spent before reaching the event.
            const double part = left * event->Fraction;
            extend(event->Price, part);
            left -= part;
            // Rounding remnants are dropped so that VolRange does not fire again on an almost
            // empty amount.
            if (left <= volume * 1e-12)
                left = 0.0;
            if (!fire(event->Price))
                return false;
        }
    }

    void extend(double price, double volume)
    {
        m_bar.High = std::max(m_bar.High, price);
        m_bar.Low = std::min(m_bar.Low, price);
        m_bar.Close = price;
        m_bar.Volume += volume;
        // A zero-volume step to the same price does not mark the bar as touched.
        if (price != m_price || volume > 0.0)
            m_touched = true;
        m_price = price;
        moved(price);
    }

    std::optional<Event> nextEvent(double to, double volume) const
    {
        const double from = m_price;
        std::optional<Event> event;
        // Without a price move there is no price target, and only the VolRange volume check can
        // fire.
        const std::optional<double> target = to > from ? upTarget() : to < from ? downTarget() : std::nullopt;
        if (target) {
            // This relative tolerance lets a target that equals the leg's end up to rounding still
            // count as reached.
            const double slack = 1e-9 * std::max(1.0, std::fabs(*target));
            const bool reached = to > from ? *target <= to + slack : *target >= to - slack;
            if (reached)
                event = Event { std::clamp((*target - from) / (to - from), 0.0, 1.0), *target };
        }
        if (m_sp.Kind == Type::VolRange && volume > 0.0) {
            // Example: with Size 1000, a bar already holding 700 and a leg carrying 600, need is
            // 300. The fraction is 0.5, so the bar closes at the price halfway along the leg.
            const double need = m_sp.Size - m_bar.Volume;
            if (need <= volume * (1.0 + 1e-12)) {
                const double fraction = std::clamp(need / volume, 0.0, 1.0);
                // The earlier of the price event and the volume event wins.
                if (!event || fraction < event->Fraction)
                    event = Event { fraction, from + fraction * (to - from) };
            }
        }
        return event;
    }

    double range() const
    {
        switch (m_sp.Kind) {
        case Type::TickRange:
            return m_sp.Size * TickRangeTick;
        case Type::PctRange:
            // Example: 2 percent of a source open of 50 gives a range of 1.
            return m_sp.Size / 100.0 * m_sourceOpen;
        default:
            return m_sp.Size;
        }
    }

    double box() const { return std::max(m_sp.Size, m_sp.MinBoxSize); }

    // The range is rounded to whole ticks, with at least one tick. Example with Size 0.25 and
    // TickSize 0.1: round(2.5) gives 3, so the range is 0.3.
    double momentumRange() const { return std::max(1.0, std::round(m_sp.Size / m_sp.TickSize)) * m_sp.TickSize; }

    // The price at which a rising line makes something happen, if any.
    std::optional<double> upTarget() const
    {
        switch (m_sp.Kind) {
        case Type::PriceRange:
        case Type::PctRange:
        case Type::TickRange:
            // A source bar opening at zero or below gives no percent range.
            return range() > 0.0 ? std::optional<double>(m_bar.Low + range()) : std::nullopt;
        case Type::MoBar:
            return m_bar.Open + momentumRange();
        case Type::Renko:
            return m_top + m_sp.Size;
        case Type::Kagi:
            // The first Kagi line needs a move of Size from the anchor. After that, only a turn of
            // Size against the running extreme fires, so a rising line has no up target.
            if (m_direction == 0)
                return m_anchor + m_sp.Size;
            return m_direction < 0 ? std::optional<double>(m_bottom + m_sp.Size) : std::nullopt;
        case Type::PointFigure:
            // The first move fires at the next box boundary. Example with anchor 10.3 and box 1:
            // the target is 11.
            if (m_direction == 0)
                return std::floor(m_anchor / box()) * box() + box();
            // A falling column turns up only after Reversal boxes above its bottom.
            return m_direction < 0 ? std::optional<double>(m_bottom + m_sp.Reversal * box()) : std::nullopt;
        case Type::None:
        case Type::VolRange:
        case Type::LineBreak:
            break;
        }
        return std::nullopt;
    }

    std::optional<double> downTarget() const
    {
        switch (m_sp.Kind) {
        case Type::PriceRange:
        case Type::PctRange:
        case Type::TickRange:
            return range() > 0.0 ? std::optional<double>(m_bar.High - range()) : std::nullopt;
        case Type::MoBar:
            return m_bar.Open - momentumRange();
        case Type::Renko:
            return m_bottom - m_sp.Size;
        case Type::Kagi:
            if (m_direction == 0)
                return m_anchor - m_sp.Size;
            return m_direction > 0 ? std::optional<double>(m_top - m_sp.Size) : std::nullopt;
        case Type::PointFigure:
            if (m_direction == 0)
                return std::ceil(m_anchor / box()) * box() - box();
            return m_direction > 0 ? std::optional<double>(m_top - m_sp.Reversal * box()) : std::nullopt;
        case Type::None:
        case Type::VolRange:
        case Type::LineBreak:
            break;
        }
        return std::nullopt;
    }

    // Keeps the Kagi extreme and the point and figure column end up to date.
    void moved(double price)
    {
        if (m_sp.Kind == Type::Kagi) {
            if (m_direction > 0)
                m_top = std::max(m_top, price);
            else if (m_direction < 0)
                m_bottom = std::min(m_bottom, price);
        } else if (m_sp.Kind == Type::PointFigure) {
            if (m_direction > 0)
                m_top += box() * std::max(0.0, std::floor((price - m_top) / box() + 1e-9));
            else if (m_direction < 0)
                m_bottom -= box() * std::max(0.0, std::floor((m_bottom - price) / box() + 1e-9));
        }
    }

    bool fire(double price)
    {
        switch (m_sp.Kind) {
        case Type::Renko:
            // The fired brick becomes the new range: the old top or bottom becomes the opposite
            // edge.
            if (price > m_top) {
                m_bottom = m_top;
                m_top = price;
            } else {
                m_top = m_bottom;
                m_bottom = price;
            }
            return closeBar();
        case Type::Kagi:
        case Type::PointFigure:
            // The first move only sets the direction of the first line or
            // column; each later turn ends one.
            if (m_direction == 0) {
                m_direction = price > m_anchor ? 1 : -1;
                m_top = price;
                m_bottom = price;
                return true;
            }
            // A turn flips the direction and starts the new line or column at the turning price.
            m_direction = -m_direction;
            m_top = price;
            m_bottom = price;
            return closeBar();
        default:
            return closeBar();
        }
    }

    bool lineBreakClose(double close)
    {
        // Size is the number of lines a reversal must beat. It is capped so that the int
        // conversion stays in range.
        const int keep = int(std::min<double>(m_sp.Size, 1.0e6));
        if (m_lines.isEmpty()) {
            // Until the close leaves the anchor, there is no first line.
            if (close == m_anchor)
                return true;
            m_direction = close > m_anchor ? 1 : -1;
            m_lines.append({ std::min(m_anchor, close), std::max(m_anchor, close) });
            return closeBar();
        }
        const auto [lastLow, lastHigh] = m_lines.last();
        double low = lastLow;
        double high = lastHigh;
        for (qsizetype i = std::max<qsizetype>(0, m_lines.size() - keep); i < m_lines.size(); ++i) {
            low = std::min(low, m_lines[i].first);
            high = std::max(high, m_lines[i].second);
        }
        // A close that continues the trend only has to pass the last line. A close that reverses
        // it must pass the extreme of the last keep lines.
        if (m_direction > 0 ? close > lastHigh : close > high) {
            m_lines.append({ lastHigh, close });
            m_direction = 1;
        } else if (m_direction < 0 ? close < lastLow : close < low) {
            m_lines.append({ close, lastLow });
            m_direction = -1;
        } else {
            return true;
        }
        // Only the last keep lines are kept, which is all the reversal test reads.
        if (m_lines.size() > keep)
            m_lines.removeFirst();
        return closeBar();
    }

    const TasSuperPosition& m_sp;
    TasPriceBars& m_out;
    QString m_error;
    QDate m_date;
    double m_sourceOpen = 0.0;
    int m_closedInSource = 0;

    TasPriceBar m_bar;
    bool m_touched = false; // whether the forming bar saw any move or volume
    double m_price = 0.0;

    double m_anchor = 0.0;
    int m_direction = 0;
    double m_top = 0.0;
    double m_bottom = 0.0;
    QVector<std::pair<double, double>> m_lines; // low, high
};

} // namespace

bool TasSuperPositionBars::Build(
    const TasPriceBars& source, const TasSuperPosition& superPosition, TasPriceBars& out, QString& error)
{
    // With no superposition, the source bars pass through unchanged.
    if (superPosition.IsNone()) {
        out = source;
        return true;
    }
    // The bars are built into a local vector, so out stays unchanged on error.
    TasPriceBars built;
    Builder builder(superPosition, built);
    if (!builder.Run(source, error))
        return false;
    out = std::move(built);
    return true;
}

double TasSuperPositionBars::PeriodsPerYear(const TasPriceBars& bars, double fallback)
{
    if (bars.size() < 2)
        return fallback;
    const qint64 days = bars.first().Date.daysTo(bars.last().Date);
    if (days < 1)
        return fallback;
    // Example: 253 bars spanning 365 days give 252 × 365.25 / 365, about 252.2.
    return double(bars.size() - 1) * 365.25 / double(days);
}

} // namespace QuorvantaNode

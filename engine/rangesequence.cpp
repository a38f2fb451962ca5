/*
 * Builds the values of a range of one kind from its first, last and step texts, and decides at
 * construction how the range is counted and indexed. The constructor passes each kind to one
 * prepare method, which sets the first value, the count and the state that Next, ValueAt and
 * IndexOf read later. Integer, Color, Real, Date and whole-second Time/DateTime ranges compute
 * their values by formula. String, Formula and other Time/DateTime ranges are walked value by
 * value with Next. The walk of other Time/DateTime steps and the text index used by IndexOf are
 * built lazily into mutable caches on first use, so const methods may allocate.
 */
#include "engine/rangesequence.h"

#include <QSet>

#include <cmath>

namespace {

// Texts match without regard to case or surrounding spaces, so " Red" and "red" share one
// position.
QString foldKey(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

// An unreadable text gives the fallback, so each caller chooses what a missing number means.
qint64 readIntOr(const QString& text, qint64 fallback)
{
    qint64 v = 0;
    return TasValueFormat::ReadInteger(text, v) ? v : fallback;
}

} // namespace

TasRangeSequence::TasRangeSequence(int kind, const QString& start, const QString& last, const QString& inc,
                                   const QStringList& list, const TasValueFormat& format)
    : m_kind(kind)
    , m_start(start)
    , m_last(last)
    , m_inc(inc)
    , m_format(format)
{
    switch (kind) {
    case otInteger:
    case otColor:
        prepareIntegerLike();
        break;
    case otReal:
        prepareReal();
        break;
    case otDate:
        prepareDate();
        break;
    case otTime:
    case otDateTime:
        prepareWalked();
        break;
    default:
        // Filling the positions from the end leaves the earliest index as the last one inserted
        // for each text. For example, [a, b, A] maps "a" to 0.
        m_list = list;
        // A text's position is that of its first entry.
        for (qsizetype i = m_list.size() - 1; i >= 0; --i)
            m_positions.insert(foldKey(m_list[i]), i);
        // prepareText needs m_positions filled first, because it looks up the start and walks by
        // position.
        prepareText();
        break;
    }
}

void TasRangeSequence::prepareIntegerLike()
{
    // Counting reads unreadable numbers as 0; stepping reads an unreadable
    // step and bound as 1.
    m_intStart = readIntOr(m_start, 0);
    m_intLast = readIntOr(m_last, 0);
    m_intInc = readIntOr(m_inc, 0);
    // A step of zero or less becomes 1, so Next always moves forward; m_intInc keeps the raw step
    // for the closed form.
    const qint64 inc = readIntOr(m_inc, 1);
    m_intStep = inc > 0 ? inc : 1;
    // Stepping stops at this bound, and an unreadable last value gives 1.
    m_intBound = readIntOr(m_last, 1);
    if (m_kind == otInteger) {
        m_first = m_format.StorageToDisplay(m_start, otInteger);
        // The count comes from a closed form: 0 to 10 by 3 gives (10-0)/3+1 = 4 values (0, 3, 6,
        // 9). A negative step going downward gives no values. Every other case, such as equal
        // bounds or a step of 0, gives only the first value.
        if (m_intInc > 0 && m_intStart < m_intLast)
            m_count = (m_intLast - m_intStart) / m_intInc + 1;
        else if (m_intInc < 0 && m_intStart > m_intLast)
            m_count = 0;
        else
            m_count = 1;
        return;
    }
    // Color: the first value is the text itself; stepping goes on from it as
    // an integer, or from 1 when it does not read.
    m_first = m_start;
    // For example, base 2, bound 10 and step 3 give room 8, so the count is 1 + 8/3 = 3. Those
    // values are the start text, then 5, then 8.
    m_colorBase = readIntOr(m_start, 1);
    const qint64 room = m_intBound - m_colorBase;
    m_count = 1 + (room >= m_intStep ? room / m_intStep : 0);
}

void TasRangeSequence::prepareReal()
{
    m_first = m_format.StorageToDisplay(m_start, otReal);
    double s = 0, l = 0, d = 0;
    const bool sOk = m_format.ReadReal(m_start, s);
    const bool lOk = m_format.ReadReal(m_last, l);
    const bool dOk = m_format.ReadReal(m_inc, d);
    // ValueAt uses the raw step m_realInc. Next uses m_realStep, which falls back to 1 for a step
    // that is zero, negative or unreadable.
    m_realValid = sOk && lOk && dOk;
    m_realStart = s;
    m_realLast = l;
    m_realInc = dOk ? d : 0.0;
    double step = 1.0;
    if (dOk && d > 0)
        step = d;
    m_realStep = step;
    m_realBound = lOk ? l : 0.0;
    // If any of the three values cannot be read, the range keeps only its first value.
    if (!sOk || !lOk || !dOk) {
        m_count = 1;
        return;
    }
    // Count from the quotient: 0 to 1 by 0.3 gives q = 3.33, floored to 3, so there are 4 values.
    // A quotient that RealEqual accepts as equal to its nearest whole number, such as 9.999...
    // from 0 to 1 by 0.1, counts as that whole number, so the last value is not lost. Quotients
    // that are not finite or are above 9e18 would overflow qint64, so they are capped at MaxWalk.
    if (d > 0 && TasValueFormat::RealAbove(l, s)) {
        const double q = (l - s) / d;
        const double r = std::nearbyint(q);
        if (!std::isfinite(q) || q > 9.0e18)
            m_count = MaxWalk;
        else if (TasValueFormat::RealEqual(r, q))
            m_count = qint64(r) + 1;
        else
            m_count = qint64(std::floor(q)) + 1;
    } else if (d < 0 && TasValueFormat::RealAbove(s, l)) {
        // A negative step with the start above the last value gives no values.
        m_count = 0;
    } else {
        m_count = 1;
    }
}

// A readable bound is used as it is. Otherwise the format's current moment is used, cut to its
// whole day for Date and to its fraction of a day for Time.
double TasRangeSequence::boundOrNow(bool readable, double value, int kind) const
{
    if (readable)
        return value;
    const double now = m_format.Now();
    if (kind == otDate)
        return std::floor(now);
    if (kind == otTime)
        return now - std::floor(now);
    return now;
}

void TasRangeSequence::prepareDate()
{
    m_first = m_format.StorageToDisplay(m_start, otDate);
    double s = 0, l = 0;
    // The start is read back from its display form m_first, the same text that ValueAt returns at
    // position 0.
    m_dateStartValid = m_format.ReadDate(m_first, s);
    m_dateStart = s;
    const qint64 inc = readIntOr(m_inc, 1);
    m_dateStep = inc > 0 ? double(inc) : 1.0;
    const bool lOk = m_format.ReadDate(m_last, l);
    m_dateBound = boundOrNow(lOk, l, otDate);
    // An unreadable start, or a start after the bound, gives one value. Otherwise, for example,
    // days 100 to 107 by 3 give floor(7/3)+1 = 3 values.
    if (!m_dateStartValid || m_dateStart > m_dateBound)
        m_count = 1;
    else
        m_count = qint64(std::floor((m_dateBound - m_dateStart) / m_dateStep)) + 1;
}

void TasRangeSequence::prepareText()
{
    const qint64 inc = readIntOr(m_inc, 1);
    m_textStep = inc > 0 ? inc : 1;
    if (m_list.isEmpty()) {
        m_count = 0;
        return;
    }
    // A start that is not in the list falls back to the list's first entry, at position 0.
    if (m_positions.contains(foldKey(m_start))) {
        m_first = m_start;
        m_textFirstPos = m_positions.value(foldKey(m_start));
    } else {
        m_first = m_list.first();
        m_textFirstPos = 0;
    }
    // Each step goes `step` entries on from the position of the value's text
    // (its first entry, without regard to case). An entry that repeats an
    // earlier text sends the walk back to that text's position, so the walk
    // ends when the entry it would step to was reached before, or holds a
    // text given already (the next value of a text must be one).
    const qint64 bound = textBound();
    // For example, with the list [a, b, c, d, e], step 2 and start a, the positions 0, 2 and 4
    // give a, c and e. The next position, 6, is past the bound 4, so the walk ends.
    QSet<qint64> reached = {m_textFirstPos};
    QString value = m_first;
    for (;;) {
        m_textWalk.append(value);
        m_textWalkIndex.insert(value, m_textWalk.size() - 1);
        const qint64 to = textPosition(value) + m_textStep;
        // The bound is tested first, so m_list[to] is never read past the bound.
        if (to > bound || reached.contains(to) || m_textWalkIndex.contains(m_list[to]))
            break;
        reached.insert(to);
        value = m_list[to];
    }
    m_count = m_textWalk.size();
}

qint64 TasRangeSequence::textPosition(const QString& v) const
{
    return m_positions.value(foldKey(v), -1);
}

qint64 TasRangeSequence::textBound() const
{
    // An empty last value walks to the end of the list. A last value that is not in the list
    // clamps the bound to 0, so the walk stops after its first value.
    if (m_last.isEmpty())
        return m_list.size() - 1;
    return qMax<qint64>(0, textPosition(m_last));
}

void TasRangeSequence::prepareWalked()
{
    m_first = m_format.StorageToDisplay(m_start, m_kind);
    // An empty first display form means the range has no values.
    if (m_first.isEmpty()) {
        m_count = 0;
        return;
    }
    double start = 0, last = 0;
    const bool isTime = m_kind == otTime;
    const bool startOk = isTime ? m_format.ReadTime(m_first, start) : m_format.ReadDateTime(m_first, start);
    const bool lastOk = isTime ? m_format.ReadTime(m_last, last) : m_format.ReadDateTime(m_last, last);
    double step = 1.0;
    if (isTime) {
        const qint64 inc = readIntOr(m_inc, 1);
        // A Time step counts whole minutes and is turned into a fraction of a day. A DateTime step
        // is read as a real number of days, and falls back to 1 when it is unreadable or not
        // positive.
        step = (inc > 0 ? double(inc) : 1.0) / DateTime::MinutesPerDay;
    } else {
        double inc = 0;
        if (m_format.ReadReal(m_inc, inc) && inc > 0)
            step = inc;
    }
    const double bound = boundOrNow(lastOk, last, m_kind);
    // Values are shown to the second: a step of whole seconds lands on
    // exactly the values stepping would give, so they are counted and
    // indexed directly; other steps are walked.
    const double seconds = step * DateTime::SecondsPerDay;
    m_closedWalk = startOk && std::isfinite(seconds) && seconds >= 1
        && std::fabs(seconds - std::nearbyint(seconds)) < 1e-6;
    if (!startOk) {
        m_count = 1;
    } else if (m_closedWalk) {
        m_walkStart = start;
        m_walkStep = std::nearbyint(seconds) / DateTime::SecondsPerDay;
        // For example, a 15-minute step from 09:00 to 10:00 gives steps = 4, so there are 5
        // values. The 1e-6 absorbs rounding, so 3.9999999 still counts as 4.
        const double steps = (bound - start) / m_walkStep;
        // A start after the bound keeps only the first value, and very long ranges are capped at
        // MaxWalk.
        m_count = TasValueFormat::RealAbove(start, bound) ? 1
            : steps >= double(MaxWalk)                   ? MaxWalk
                                                         : qint64(std::floor(steps + 1e-6)) + 1;
    } else {
        // Other steps are walked with Next, so the count is the walk's length, which is at most
        // MaxIndexed.
        m_count = walked().size();
    }
}

const QVector<QString>& TasRangeSequence::walked() const
{
    // The walk is built once; after that, every call returns the cached vector.
    if (m_walkedReady)
        return m_walked;
    m_walkedReady = true;
    m_walked.clear();
    if (m_first.isEmpty())
        return m_walked;
    QString value = m_first;
    // At most MaxIndexed values are kept, so even a walk that Next never ends still stops here.
    for (qint64 i = 0; i < MaxIndexed; ++i) {
        m_walked.append(value);
        QString next;
        if (!Next(value, next))
            break;
        value = next;
    }
    return m_walked;
}

const QHash<QString, qint64>& TasRangeSequence::indexCache() const
{
    if (m_indexReady)
        return m_index;
    m_indexReady = true;
    QString value = m_first;
    // Only the first index of a repeated text is kept, so IndexOf reports its earliest position.
    for (qint64 k = 0; k < qMin(m_count, MaxWalk); ++k) {
        if (!m_index.contains(value))
            m_index.insert(value, k);
        QString next;
        if (!Next(value, next))
            break;
        value = next;
    }
    return m_index;
}

bool TasRangeSequence::Next(const QString& v, QString& next) const
{
    switch (m_kind) {
    case otInteger:
    case otColor: {
        const qint64 current = readIntOr(v, 1);
        // The test is current > bound - step rather than current + step > bound, so the sum cannot
        // overflow. For example, with bound 10 and step 3, 8 stops and 7 gives 10.
        if (current > m_intBound - m_intStep)
            return false;
        next = QString::number(current + m_intStep);
        return true;
    }
    case otReal: {
        double current = 0;
        if (!m_format.ReadReal(v, current))
            return false;
        const double value = current + m_realStep;
        if (TasValueFormat::RealAbove(value, m_realBound))
            return false;
        next = m_format.RealToDisplay(value);
        // A step too small to change the text would repeat the value forever.
        return next != v;
    }
    case otDate: {
        double current = 0;
        if (!m_format.ReadDate(v, current))
            return false;
        const double value = current + m_dateStep;
        // A date past the bound ends the walk, and so does an empty display of the new date.
        if (value > m_dateBound)
            return false;
        next = m_format.DateToDisplay(value);
        return !next.isEmpty();
    }
    case otTime:
    case otDateTime: {
        double current = 0;
        const bool ok = m_kind == otTime ? m_format.ReadTime(v, current) : m_format.ReadDateTime(v, current);
        if (!ok)
            return false;
        // The bound and step are worked out again on every call from the same texts prepareWalked
        // read, so the walk matches the count. When the last value is unreadable, each call takes
        // the current moment.
        double bound = 0;
        const bool lastOk = m_kind == otTime ? m_format.ReadTime(m_last, bound) : m_format.ReadDateTime(m_last, bound);
        bound = boundOrNow(lastOk, bound, m_kind);
        double step = 1.0;
        if (m_kind == otTime) {
            const qint64 inc = readIntOr(m_inc, 1);
            step = (inc > 0 ? double(inc) : 1.0) / DateTime::MinutesPerDay;
        } else {
            double inc = 0;
            if (m_format.ReadReal(m_inc, inc) && inc > 0)
                step = inc;
        }
        const double value = current + step;
        if (TasValueFormat::RealAbove(value, bound))
            return false;
        next = m_kind == otTime ? m_format.TimeToDisplay(value) : m_format.DateTimeToDisplay(value);
        // A step too small to change the shown text would repeat the value forever, so an
        // unchanged text ends the walk.
        return !next.isEmpty() && next != v;
    }
    default: {
        // A value of the walk goes on as the walk does.
        if (const auto at = m_textWalkIndex.constFind(v); at != m_textWalkIndex.constEnd()) {
            if (at.value() + 1 >= m_textWalk.size())
                return false;
            next = m_textWalk[at.value() + 1];
            return true;
        }
        // Any other text of the list steps once, and only forward: a walk
        // from it that turned back could repeat for ever.
        const qint64 pos = textPosition(v);
        // The bound is tested before m_list is indexed. A next entry whose text sits at an earlier
        // position would turn the walk back, so the walk ends there instead.
        if (pos < 0 || pos > textBound() - m_textStep || textPosition(m_list[pos + m_textStep]) <= pos)
            return false;
        next = m_list[pos + m_textStep];
        return true;
    }
    }
}

bool TasRangeSequence::ValueAt(qint64 k, QString& value) const
{
    // Every kind first rejects positions outside 0 to Count()-1.
    if (k < 0 || k >= m_count)
        return false;
    switch (m_kind) {
    case otInteger: {
        // A start above the last value yields no value, even at k = 0, because the count is then 1
        // but the value is still tested against m_intLast.
        const qint64 v = m_intStart + k * m_intInc;
        if (v > m_intLast)
            return false;
        value = QString::number(v);
        return true;
    }
    case otColor:
        // Color keeps the start text as value 0 and numbers the rest from the integer base. For
        // example, base 2 and step 3 give the start text, then 5, then 8.
        value = k == 0 ? m_first : QString::number(m_colorBase + k * m_intStep);
        return true;
    case otReal: {
        if (!m_realValid) {
            // A range with an unreadable number has one value: its first.
            value = m_first;
            return k == 0;
        }
        const double v = m_realStart + double(k) * m_realInc;
        if (TasValueFormat::RealAbove(v, m_realLast))
            return false;
        value = m_format.RealToDisplay(v);
        return true;
    }
    case otDate:
        // Value 0 is always the first text; later dates are the start plus whole steps.
        if (k == 0 || !m_dateStartValid) {
            value = m_first;
            return k == 0;
        }
        value = m_format.DateToDisplay(m_dateStart + double(k) * m_dateStep);
        return true;
    case otTime:
    case otDateTime: {
        if (k == 0) {
            value = m_first;
            return true;
        }
        // Whole-second steps are computed directly, with no walk.
        if (m_closedWalk) {
            const double at = m_walkStart + double(k) * m_walkStep;
            value = m_kind == otTime ? m_format.TimeToDisplay(at) : m_format.DateTimeToDisplay(at);
            return true;
        }
        const QVector<QString>& values = walked();
        if (k >= values.size())
            return false;
        value = values[k];
        return true;
    }
    default:
        // String and Formula read the prepared walk, and k is already below its size because
        // m_count is that size.
        value = m_textWalk[k];
        return true;
    }
}

qint64 TasRangeSequence::IndexOf(const QString& v) const
{
    if (v.isEmpty() || m_count <= 0)
        return -1;
    // For example, with start 0 and step 3, the value 9 gives k = 3, while 10 lies off the grid.
    // ValueAt then confirms that k is within the count and that its text equals v exactly, so "09"
    // is rejected.
    if (m_kind == otInteger) {
        qint64 n = 0;
        if (!TasValueFormat::ReadInteger(v, n))
            return -1;
        qint64 k = 0;
        if (m_intInc != 0) {
            if ((n - m_intStart) % m_intInc != 0)
                return -1;
            k = (n - m_intStart) / m_intInc;
        } else if (n != m_intStart) {
            return -1;
        }
        QString at;
        return ValueAt(k, at) && at == v ? k : -1;
    }
    if ((m_kind == otTime || m_kind == otDateTime) && !m_closedWalk) {
        const qsizetype i = walked().indexOf(v);
        // A value missing from the walk gets -1 from indexOf, and that -1 passes through
        // unchanged.
        return i < m_count ? i : -1;
    }
    if (m_closedWalk) {
        double at = 0;
        const bool ok = m_kind == otTime ? m_format.ReadTime(v, at) : m_format.ReadDateTime(v, at);
        if (!ok)
            return -1;
        // The offset is rounded to the nearest step, and the text shown at that position is
        // compared with v, so the value is found without a walk.
        const qint64 guess = qint64(std::llround((at - m_walkStart) / m_walkStep));
        QString value;
        return ValueAt(guess, value) && value == v ? guess : -1;
    }
    // Text kinds use the walk's own index, built by prepareText.
    if (m_kind == otString || m_kind == otFormula) {
        const auto it = m_textWalkIndex.constFind(v);
        return it == m_textWalkIndex.constEnd() ? -1 : it.value();
    }
    if (m_count > MaxIndexed) {
        // Too long to index: look around the position the value would have.
        double number = 0;
        if (m_kind == otReal && m_realValid && m_realInc > 0 && m_format.ReadReal(v, number)) {
            const qint64 guess = qint64(std::llround((number - m_realStart) / m_realInc));
            // The neighbours on either side are also tried, because rounding of the quotient may
            // put the guess one step away.
            for (qint64 k = guess - 1; k <= guess + 1; ++k) {
                QString at;
                if (ValueAt(k, at) && at == v)
                    return k;
            }
        }
        return -1;
    }
    // Shorter sequences are looked up in the text index, which the first call builds by walking
    // with Next.
    const auto it = indexCache().constFind(v);
    return it == indexCache().constEnd() ? -1 : it.value();
}

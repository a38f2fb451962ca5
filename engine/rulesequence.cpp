/*
 * Turns one rule into its ordered display values and walks them. The constructor settles the mode
 * once: a fixed value, a range handed to TasRangeSequence, or a list of deduplicated entries whose
 * value count is summed as they are kept. A list walk gives one value per plain entry and runs
 * each active composite entry's odometer before moving on. ValueAt and IndexOf share a cache,
 * built on first use, of the first MaxIndexed list values and their positions.
 */
#include "engine/rulesequence.h"

#include "engine/optimizationsetupobject.h"

#include <QSet>

#include <limits>

namespace {

bool looksComposite(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("**"));
}

// Clamps at the qint64 maximum when a positive b would overflow, so a list of huge composite
// entries counts the maximum instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    if (b > 0 && a > std::numeric_limits<qint64>::max() - b)
        return std::numeric_limits<qint64>::max();
    return a + b;
}

// The first entry (lowest index) whose value equals number within the real
// tolerance, or -1.
qsizetype realEntryOf(const std::map<double, qsizetype>& entries, double number)
{
    // The map is ordered by value, so only keys from number - 1e-8 up to just below number + 1e-8
    // are scanned; when two kept keys both lie within tolerance of number, the lower entry index
    // wins.
    qsizetype found = -1;
    for (auto it = entries.lower_bound(number - 1e-8); it != entries.end() && it->first < number + 1e-8; ++it)
        if (TasValueFormat::RealEqual(it->first, number) && (found < 0 || it->second < found))
            found = it->second;
    return found;
}

} // namespace

TasRuleSequence::TasRuleSequence(const TOptimizationSetupItem& rule, const TasValueFormat& format, bool ignoreEnable)
    : m_enabled(rule.Enable || ignoreEnable)
    , m_opBy(rule.OpBy == obRange || rule.OpBy == obList ? rule.OpBy : obFixed)
    , m_kind(rule.OpType)
    , m_format(format)
{
    // A disabled rule builds nothing unless ignoreEnable is set; every accessor then answers as
    // for an empty sequence.
    if (!m_enabled)
        return;
    // Any OpBy other than obRange or obList ends up here as a fixed value.
    if (m_opBy == obFixed) {
        m_fixed = m_format.StorageToDisplay(rule.Fixed, m_kind);
        return;
    }
    if (m_opBy == obRange) {
        m_range.emplace(m_kind, rule.OpStart, rule.OpLast, rule.OpInc, rule.OpList, m_format);
        return;
    }
    // A list names each plain value and each composite entry once: with a
    // repeated entry the walk from a value back to its entry would find the
    // first copy again and never end. Reals repeat when their values are
    // equal within the tolerance.
    QSet<QString> plainSeen;
    QSet<QString> compositeSeen;
    for (const QString& text : rule.OpList) {
        Entry entry;
        entry.text = text;
        if (looksComposite(text)) {
            if (entry.meta.Parse(text)) {
                entry.composite = true;
                // Only active composite entries are deduplicated, by Name; inactive ones are kept
                // and later skipped by the walks.
                if (entry.meta.IsActive()) {
                    if (compositeSeen.contains(entry.meta.Name))
                        continue;
                    compositeSeen.insert(entry.meta.Name);
                }
                entry.count = entry.meta.ValueCount(m_format);
            } else {
                // A malformed composite entry counts no value, while the
                // walks treat it as a plain value.
                entry.count = 0;
                if (plainSeen.contains(text))
                    continue;
                plainSeen.insert(text);
            }
        } else if (m_kind == otReal && m_format.ReadReal(text, entry.number)) {
            entry.hasNumber = true;
            // A Real entry that reads is deduplicated by value, not text: of "@1.1" and
            // "@1.1000000000000001" only the first is kept, and its index is recorded before it is
            // appended.
            if (realEntryOf(m_realEntries, entry.number) >= 0)
                continue;
            m_realEntries.emplace(entry.number, m_entries.size());
        } else {
            if (plainSeen.contains(text))
                continue;
            plainSeen.insert(text);
        }
        m_listCount = saturatingAdd(m_listCount, entry.count);
        m_entries.append(entry);
    }
}

qint64 TasRuleSequence::ValueCount() const
{
    if (!m_enabled)
        return 0;
    if (m_opBy == obFixed)
        return 1;
    if (m_range)
        return m_range->Count();
    return m_listCount;
}

QString TasRuleSequence::listFirstFrom(qsizetype entry) const
{
    for (qsizetype i = entry; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (!e.walkable())
            continue;
        // Inactive composite entries are skipped, so the value may come from a later entry; empty
        // only when no walkable entry remains.
        return e.composite ? e.meta.FirstValue() : m_format.StorageToDisplay(e.text, m_kind);
    }
    return QString();
}

QString TasRuleSequence::FirstValue() const
{
    if (!m_enabled)
        return QString();
    if (m_opBy == obFixed)
        return m_fixed;
    if (m_range)
        return m_range->First();
    return listFirstFrom(0);
}

QString TasRuleSequence::listNext(const QString& v) const
{
    if (v.startsWith(QLatin1String("**"))) {
        TasOpMetaItem item;
        if (!item.Parse(v) || item.Name.isEmpty())
            return QString();
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            // The walk uses the first active composite entry of the same Name, which the
            // constructor's deduplication makes the only one.
            if (!e.composite || !e.meta.IsActive() || e.meta.Name != item.Name)
                continue;
            // Within the entry the odometer moves on; once it has run through
            // every combination the walk goes on with the next entry.
            QString next;
            if (item.Text() != e.meta.LastValue() && e.meta.NextValue(item.Text(), m_format, next))
                return next;
            return listFirstFrom(i + 1);
        }
        return QString();
    }
    const qsizetype entry = plainEntryOf(v);
    return entry < 0 ? QString() : listFirstFrom(entry + 1);
}

qsizetype TasRuleSequence::plainEntryOf(const QString& v) const
{
    double number = 0;
    // In a Real list a readable value is matched within the tolerance, so a display "1.1" finds
    // the entry stored as "@1.1000000000000001"; other kinds compare storage texts exactly,
    // skipping composite and Real entries.
    if (m_kind == otReal && m_format.ReadReal(v, number))
        return realEntryOf(m_realEntries, number);
    const QString stored = m_format.DisplayToStorage(v, m_kind);
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].text == stored && !m_entries[i].composite && !m_entries[i].hasNumber)
            return i;
    return -1;
}

QString TasRuleSequence::NextValue(const QString& v) const
{
    if (!m_enabled)
        return QString();
    // Any text other than the fixed value, the empty text included, gives the fixed value; the
    // fixed value itself is the last.
    if (m_opBy == obFixed)
        return v == m_fixed ? QString() : m_fixed;
    if (m_range) {
        QString next;
        return m_range->Next(v, next) ? next : QString();
    }
    return listNext(v);
}

const QVector<QString>& TasRuleSequence::listValues() const
{
    if (m_listReady)
        return m_listValues;
    m_listReady = true;
    // The cache stops at MaxIndexed values or at the first empty value; a text met twice keeps its
    // first position in the index.
    const qint64 limit = qMin<qint64>(m_listCount, TasRangeSequence::MaxIndexed);
    QString value = listFirstFrom(0);
    for (qint64 k = 0; k < limit && !value.isEmpty(); ++k) {
        m_listValues.append(value);
        if (!m_listIndex.contains(value))
            m_listIndex.insert(value, k);
        value = listNext(value);
    }
    return m_listValues;
}

QString TasRuleSequence::ValueAt(qint64 k) const
{
    if (!m_enabled || k < 0 || k >= ValueCount())
        return QString();
    if (m_opBy == obFixed)
        return m_fixed;
    if (m_range) {
        QString value;
        return m_range->ValueAt(k, value) ? value : QString();
    }
    const QVector<QString>& values = listValues();
    if (k < values.size())
        return values[k];
    // Beyond the indexed part: walk on from its end.
    QString value = values.isEmpty() ? QString() : values.last();
    // With 3 cached values and k = 5 the loop starts at i = 2 on the last cached value and steps
    // three times, to positions 3, 4 and 5.
    for (qint64 i = values.size() - 1; i < k && !value.isEmpty(); ++i)
        value = listNext(value);
    return value;
}

qint64 TasRuleSequence::IndexOf(const QString& v) const
{
    if (!m_enabled || v.isEmpty())
        return -1;
    if (m_opBy == obFixed)
        return v == m_fixed ? 0 : -1;
    if (m_range)
        return m_range->IndexOf(v);
    // Builds the cache if needed; a list value past the first MaxIndexed positions is not indexed
    // and gives -1.
    listValues();
    const auto it = m_listIndex.constFind(v);
    return it == m_listIndex.constEnd() ? -1 : it.value();
}

TasSetupSequences::TasSetupSequences(const TOptimizationSetupObject& setup, const TasValueFormat& format)
{
    for (const TOptimizationSetupItem& rule : setup.Items())
        m_rules.push_back(std::make_unique<TasRuleSequence>(rule, format));
}

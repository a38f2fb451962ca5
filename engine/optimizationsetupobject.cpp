/*
 * Stores, loads and checks a run's setup as key-value pairs under a prefix. The run options come
 * first, then ItemCount followed by each rule under "Item_n_", then the time-range keys. CheckKeys
 * tests the stored ranges and counts that ReadKeys otherwise bounds or replaces with defaults
 * without failing. IsCompatibleWith compares two setups rule by rule through their signatures.
 */
#include "engine/optimizationsetupobject.h"

#include "engine/valueforms.h"
#include "project/storedkeycheck.h"

#include <cmath>

namespace {

QString key(const QString& prefix, const char* name)
{
    return prefix + QLatin1String(name);
}

// Storage forms are locale-independent.
const TasValueFormat& storageFormat()
{
    // One C-locale format shared by every read, so a stored real such as "5.5" reads the same
    // whatever the user's locale.
    static const TasValueFormat format(QLocale::c());
    return format;
}

// Counts read from a file are bounded so that a damaged file cannot make the
// reader allocate without end.
constexpr int MaxRules = 100000;

} // namespace

TOptimizationSetupObject::TOptimizationSetupObject()
    : TickPreciseFromDate(int(DateTime::Today()))
{
}

TOptimizationSetupItem* TOptimizationSetupObject::Item(int index)
{
    // Null for a negative or too large index. The pointer points into m_items and stays valid only
    // until the rule list changes.
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

const TOptimizationSetupItem* TOptimizationSetupObject::Item(int index) const
{
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

bool TOptimizationSetupObject::IsCompatibleWith(const TOptimizationSetupObject& other) const
{
    // Order matters: the same rules in another order are incompatible, and two rules whose
    // signatures are both "Unknown" still match.
    if (m_items.size() != other.m_items.size())
        return false;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].Signature() != other.m_items[i].Signature())
            return false;
    return true;
}

void TOptimizationSetupObject::WriteKeys(TasKeyValueList& list, const QString& prefix) const
{
    list.SetMultiLine(key(prefix, "Chart"), Chart);
    list.SetMultiLine(key(prefix, "System"), System);
    list.SetInt(key(prefix, "WalkForward"), WalkForward);
    // Dates and reals go through the storage converters so that storageFormat in ReadKeys can read
    // them back.
    list.SetValue(key(prefix, "WFWFStart"), TasValueFormat::DateTimeToStorage(WFWFStart));
    list.SetInt(key(prefix, "WFWFLastN"), WFWFLastN);
    list.SetInt(key(prefix, "Strategy"), Strategy);
    list.SetInt(key(prefix, "MCSize"), MCSize);
    list.SetInt(key(prefix, "HybridSize"), HybridSize);
    list.SetValue(key(prefix, "SmartCoverage"), TasValueFormat::RealToStorage(SmartCoverage));
    list.SetInt(key(prefix, "SmartDepth"), SmartDepth);
    // SmartStrategy is written trimmed but read back as stored.
    list.SetValue(key(prefix, "SmartStrategy"), SmartStrategy.trimmed());
    list.SetInt(key(prefix, "SmartNeighbour"), SmartNeighbour);
    list.SetInt(key(prefix, "SmartPicks"), SmartPicks);
    list.SetBool(key(prefix, "ClearToStart"), ClearToStart);
    list.SetBool(key(prefix, "KeepDef"), KeepDef);
    list.SetBool(key(prefix, "SyncChart"), SyncChart);
    list.SetBool(key(prefix, "UpdateChart"), UpdateChart);
    list.SetBool(key(prefix, "SyncIndicator"), SyncIndicator);
    list.SetBool(key(prefix, "InternalMode"), InternalMode);
    list.SetInt(key(prefix, "TickPreciseStyle"), TickPreciseStyle);
    list.SetInt(key(prefix, "TickPreciseLastNDays"), TickPreciseLastNDays);
    list.SetInt(key(prefix, "TickPreciseFromDate"), TickPreciseFromDate);
    // ItemCount is written before the rules so the reader knows how many "Item_n_" prefixes to
    // visit, numbered from 0.
    list.SetInt(key(prefix, "ItemCount"), m_items.size());
    for (qsizetype n = 0; n < m_items.size(); ++n)
        m_items[n].WriteKeys(list, prefix + QStringLiteral("Item_%1_").arg(n));
    list.SetInt(key(prefix, "TimeRangeMode"), TimeRangeMode);
    list.SetValue(key(prefix, "TimeRangeFrom"), TasValueFormat::DateTimeToStorage(TimeRangeFrom));
    list.SetValue(key(prefix, "TimeRangeTo"), TasValueFormat::DateTimeToStorage(TimeRangeTo));
    list.SetInt(key(prefix, "TimeRangeLead"), TimeRangeLead);
}

void TOptimizationSetupObject::ReadKeys(const TasKeyValueReader& list, const QString& prefix)
{
    const TasValueFormat& format = storageFormat();
    Chart = KeyValue::ReadMultiLine(list, key(prefix, "Chart"));
    System = KeyValue::ReadMultiLine(list, key(prefix, "System"));
    WalkForward = KeyValue::ReadInt(list, key(prefix, "WalkForward"), 0);
    // A missing or malformed walk-forward start becomes the current time, whereas the time-range
    // dates below become 0.
    if (!format.ReadDateTime(list.Get(key(prefix, "WFWFStart")), WFWFStart))
        WFWFStart = DateTime::Now();
    WFWFLastN = KeyValue::ReadInt(list, key(prefix, "WFWFLastN"), 100);
    Strategy = KeyValue::ReadInt(list, key(prefix, "Strategy"), 0);
    MCSize = KeyValue::ReadInt64(list, key(prefix, "MCSize"), 100);
    HybridSize = KeyValue::ReadInt64(list, key(prefix, "HybridSize"), 100);
    if (!format.ReadReal(list.Get(key(prefix, "SmartCoverage")), SmartCoverage))
        SmartCoverage = 5.0;
    SmartDepth = KeyValue::ReadInt(list, key(prefix, "SmartDepth"), 5);
    SmartStrategy = list.Get(key(prefix, "SmartStrategy"));
    SmartNeighbour = KeyValue::ReadInt(list, key(prefix, "SmartNeighbour"), 2);
    SmartPicks = KeyValue::ReadInt(list, key(prefix, "SmartPicks"), 2);
    ClearToStart = KeyValue::ReadBool(list, key(prefix, "ClearToStart"));
    KeepDef = KeyValue::ReadBool(list, key(prefix, "KeepDef"));
    SyncChart = KeyValue::ReadBool(list, key(prefix, "SyncChart"));
    UpdateChart = KeyValue::ReadBool(list, key(prefix, "UpdateChart"));
    SyncIndicator = KeyValue::ReadBool(list, key(prefix, "SyncIndicator"));
    InternalMode = KeyValue::ReadBool(list, key(prefix, "InternalMode"));
    TickPreciseStyle = KeyValue::ReadInt(list, key(prefix, "TickPreciseStyle"), 0);
    TickPreciseLastNDays = KeyValue::ReadInt(list, key(prefix, "TickPreciseLastNDays"), 5);
    // A missing TickPreciseFromDate falls back to today's day number, the same value the
    // constructor sets.
    TickPreciseFromDate = KeyValue::ReadInt(list, key(prefix, "TickPreciseFromDate"), int(DateTime::Today()));
    // Bounded so that a damaged file cannot make the reader allocate without end.
    const int count = qBound(0, KeyValue::ReadInt(list, key(prefix, "ItemCount"), 0), qMin(MaxRules, list.KeyCount()));
    // Each rule reads its own keys under "Item_n_"; a rule whose keys are missing is still
    // appended, with its defaults.
    for (int n = 0; n < count; ++n) {
        TOptimizationSetupItem item;
        item.ReadKeys(list, prefix + QStringLiteral("Item_%1_").arg(n));
        m_items.append(item);
    }
    // The time range is kept only by projects written since it was stored;
    // older ones leave the initial values.
    TimeRangeMode = KeyValue::ReadInt(list, key(prefix, "TimeRangeMode"), 0);
    if (!format.ReadDateTime(list.Get(key(prefix, "TimeRangeFrom")), TimeRangeFrom))
        TimeRangeFrom = 0;
    if (!format.ReadDateTime(list.Get(key(prefix, "TimeRangeTo")), TimeRangeTo))
        TimeRangeTo = 0;
    TimeRangeLead = KeyValue::ReadInt(list, key(prefix, "TimeRangeLead"), 5);
}

bool TOptimizationSetupObject::CheckKeys(const TasKeyValueReader& list, const QString& prefix, QString* error)
{
    TasStoredKeyCheck check(list, error);
    qint64 count = 0;
    // Stops at the first failing key, so *error names only that one. Among the options, only
    // WalkForward (0..2), Strategy (0..3) and ItemCount (at most MaxRules) are checked.
    if (!check.Integer(key(prefix, "WalkForward"), 0, 2) || !check.Integer(key(prefix, "Strategy"), 0, 3)
        || !check.Count(key(prefix, "ItemCount"), MaxRules, count))
        return false;
    // For each counted rule, Enable and Hybrid must exist, and ItemType, OpType and OpBy must lie
    // within their enums' ends. The OpList line count must be within KeyValue::MaxListBlockLines.
    for (qint64 n = 0; n < count; ++n) {
        const QString item = prefix + QStringLiteral("Item_%1_").arg(n);
        qint64 lines = 0;
        if (!check.Present(item + QStringLiteral("Enable")) || !check.Present(item + QStringLiteral("Hybrid"))
            || !check.Integer(item + QStringLiteral("ItemType"), itIndicator, itSetting)
            || !check.Integer(item + QStringLiteral("OpType"), otInteger, otColor)
            || !check.Integer(item + QStringLiteral("OpBy"), obRange, obFixed)
            || !check.Count(item + QStringLiteral("OpList_LineCount"), KeyValue::MaxListBlockLines, lines))
            return false;
    }
    return true;
}

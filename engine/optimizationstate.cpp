/*
 * Holds and persists the progress of a run: one state object per node, with a per-rule record of
 * the last value and the original value, and a global object that owns the nodes and a queue of
 * pending cases, each case holding one string per rule. Every class writes a count key followed by
 * numbered sub-prefixes ("State_n_", "StateItem_n_", "PendingCase_n_", "StateArrayItem_n_").
 * ReadKeys walks the same names back, bounding each count by the keys present. CheckKeys tests
 * those counts and required keys. WriteSuspendedKeys moves cases still running on nodes into the
 * stored queue.
 */
#include "engine/optimizationstate.h"

#include "engine/optimizationsetupobject.h"
#include "engine/valueforms.h"
#include "host/hostconnection.h"
#include "project/storedkeycheck.h"

#include <QRegularExpression>

namespace {

// Counts read from a file are bounded so that a damaged file cannot make the
// reader allocate without end.
constexpr int MaxRules = 100000;
constexpr int MaxNodes = 100000;
constexpr int MaxPending = 10000000;

QString key(const QString& prefix, const char* name)
{
    return prefix + QLatin1String(name);
}

// A count of stored elements, bounded by the keys the list holds (each
// element writes at least one key) so that a damaged count cannot make the
// reader loop or allocate without end.
int boundedCount(const TasKeyValueReader& list, const QString& name, int limit)
{
    // For example, a StateCount of 5000 in a list holding 300 keys reads at most 300 nodes; a
    // negative or missing count reads none.
    return qBound(0, KeyValue::ReadInt(list, name, 0), qMin(limit, list.KeyCount()));
}

QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Text without a break, including the empty string, is one line. Otherwise CRLF, CR and LF
    // each end a line, so "a\r\nb" gives "a" and "b".
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return {text};
    return text.split(lineBreak);
}

double readReal(const TasKeyValueReader& list, const QString& name)
{
    static const TasValueFormat storage(QLocale::c());
    double value = 0;
    // Missing or malformed text reads as 0.0, using the C locale like the writers' storage form.
    return storage.ReadReal(list.Get(name), value) ? value : 0.0;
}

} // namespace

bool IsEmptyCase(const TOptimizationStateArray& values)
{
    // An array with no entries also counts as empty.
    for (const QString& value : values)
        if (!value.isEmpty())
            return false;
    return true;
}

void TOptimizationStateItem::WriteKeys(TasKeyValueList& list, const QString& prefix) const
{
    list.SetInt(key(prefix, "ItemType"), ItemType);
    list.SetBool(key(prefix, "Enabled"), Enabled);
    list.SetMultiLine(key(prefix, "LastValue"), LastValue);
    list.SetMultiLine(key(prefix, "OriginalValue"), OriginalValue);
    list.SetBool(key(prefix, "FirstUse"), FirstUse);
}

void TOptimizationStateItem::ReadKeys(const TasKeyValueReader& list, const QString& prefix)
{
    ItemType = KeyValue::ReadInt(list, key(prefix, "ItemType"), 0);
    Enabled = KeyValue::ReadBool(list, key(prefix, "Enabled"));
    LastValue = KeyValue::ReadMultiLine(list, key(prefix, "LastValue"));
    OriginalValue = KeyValue::ReadMultiLine(list, key(prefix, "OriginalValue"));
    FirstUse = KeyValue::ReadBool(list, key(prefix, "FirstUse"));
}

TOptimizationStateObject::TOptimizationStateObject() = default;
TOptimizationStateObject::~TOptimizationStateObject() = default;

TOptimizationStateItem* TOptimizationStateObject::Item(int index)
{
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

const TOptimizationStateItem* TOptimizationStateObject::Item(int index) const
{
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

void TOptimizationStateObject::ResetFromSetup(const TOptimizationSetupObject& setup)
{
    // Run counters and the connection are cleared. The node's identity (names, address, port,
    // local flag) and its Excluded, BadNode and failure fields are kept.
    RecalcRequested = false;
    ResultPending = false;
    m_items.clear();
    IterationCount = 0;
    GeneratedCombinations = 0;
    TimeConsumed = 0;
    CurrentStart = 0;
    SmartSearchState = 0;
    Connection.reset();
    // One state item per setup rule, in the same order, so state index i refers to setup rule i.
    for (const TOptimizationSetupItem& rule : setup.Items()) {
        TOptimizationStateItem item;
        item.ItemType = rule.ItemType;
        item.Enabled = rule.Enable;
        m_items.append(item);
    }
}

TOptimizationStateArray TOptimizationStateObject::CurrentCase(const TOptimizationStateObject& originals) const
{
    TOptimizationStateArray values;
    values.reserve(m_items.size());
    // Enabled rules give this node's last value. Disabled rules take the original value at the
    // same index from originals, or an empty string when originals has fewer items. The result has
    // one entry per item of this node.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Enabled) {
            values.append(m_items[i].LastValue);
        } else {
            const TOptimizationStateItem* original = originals.Item(i);
            values.append(original ? original->OriginalValue : QString());
        }
    }
    return values;
}

QString TOptimizationStateObject::NodeChartPrefix() const
{
    // A remote node named "N1" gets "__N1__"; the local node gets no prefix.
    return LocalNode ? QString() : QStringLiteral("__") + LocalName + QStringLiteral("__");
}

void TOptimizationStateObject::CopyStateFrom(const TOptimizationStateObject& other)
{
    ComputerName = other.ComputerName;
    LocalNode = other.LocalNode;
    LocalName = other.LocalName;
    IP = other.IP;
    Port = other.Port;
    RecalcRequested = other.RecalcRequested;
    ResultPending = other.ResultPending;
    Excluded = other.Excluded;
    BadNode = other.BadNode;
    FailureCount = other.FailureCount;
    FailureStart = other.FailureStart;
    IterationCount = other.IterationCount;
    GeneratedCombinations = other.GeneratedCombinations;
    TimeConsumed = other.TimeConsumed;
    CurrentStart = other.CurrentStart;
    SmartSearchState = other.SmartSearchState;
    // Everything is copied except the connection, which is reset so the copy never shares the live
    // link.
    Connection.reset();
    m_items = other.m_items;
}

void TOptimizationStateObject::WriteKeys(TasKeyValueList& list, const QString& prefix) const
{
    // Port, Excluded, FailureCount, FailureStart and the connection are not stored, so ReadKeys
    // leaves them as they were.
    list.SetValue(key(prefix, "ComputerName"), ComputerName);
    list.SetBool(key(prefix, "LocalNode"), LocalNode);
    list.SetValue(key(prefix, "LocalName"), LocalName);
    list.SetValue(key(prefix, "IP"), IP);
    list.SetBool(key(prefix, "RecalcRequested"), RecalcRequested);
    list.SetBool(key(prefix, "ResultPending"), ResultPending);
    list.SetBool(key(prefix, "BadNode"), BadNode);
    list.SetInt(key(prefix, "IterationCount"), IterationCount);
    list.SetInt(key(prefix, "GeneratedCombinations"), GeneratedCombinations);
    list.SetInt(key(prefix, "SmartSearchState"), SmartSearchState);
    list.SetValue(key(prefix, "TimeConsumed"), TasValueFormat::RealToStorage(TimeConsumed));
    list.SetValue(key(prefix, "CurrentStart"), TasValueFormat::RealToStorage(CurrentStart));
    list.SetInt(key(prefix, "StateItemCount"), m_items.size());
    for (qsizetype n = 0; n < m_items.size(); ++n)
        m_items[n].WriteKeys(list, prefix + QStringLiteral("StateItem_%1_").arg(n));
}

void TOptimizationStateObject::ReadKeys(const TasKeyValueReader& list, const QString& prefix)
{
    // Items are appended to m_items, not replaced. Names and address are read with Get, matching
    // SetValue in WriteKeys.
    ComputerName = list.Get(key(prefix, "ComputerName"));
    LocalNode = KeyValue::ReadBool(list, key(prefix, "LocalNode"));
    LocalName = list.Get(key(prefix, "LocalName"));
    IP = list.Get(key(prefix, "IP"));
    RecalcRequested = KeyValue::ReadBool(list, key(prefix, "RecalcRequested"));
    ResultPending = KeyValue::ReadBool(list, key(prefix, "ResultPending"));
    BadNode = KeyValue::ReadBool(list, key(prefix, "BadNode"));
    IterationCount = KeyValue::ReadInt64(list, key(prefix, "IterationCount"), 0);
    GeneratedCombinations = KeyValue::ReadInt64(list, key(prefix, "GeneratedCombinations"), 0);
    SmartSearchState = KeyValue::ReadInt(list, key(prefix, "SmartSearchState"), 0);
    TimeConsumed = readReal(list, key(prefix, "TimeConsumed"));
    CurrentStart = readReal(list, key(prefix, "CurrentStart"));
    const int count = boundedCount(list, key(prefix, "StateItemCount"), MaxRules);
    for (int n = 0; n < count; ++n) {
        TOptimizationStateItem item;
        item.ReadKeys(list, prefix + QStringLiteral("StateItem_%1_").arg(n));
        m_items.append(item);
    }
}

void TOptimizationStateArrayObject::WriteKeys(TasKeyValueList& list, const QString& prefix) const
{
    // Each value is split into lines and stored as its own list block. ReadKeys joins the lines
    // with CRLF, so a value written with LF breaks comes back with CRLF.
    list.SetInt(key(prefix, "StateArrayCount"), Values.size());
    for (qsizetype i = 0; i < Values.size(); ++i)
        list.SaveListBlock(splitLines(Values[i]), prefix + QStringLiteral("StateArrayItem_%1_").arg(i));
}

void TOptimizationStateArrayObject::ReadKeys(const TasKeyValueReader& list, const QString& prefix)
{
    // Strips leading and trailing spaces, CRs and LFs, but not tabs: "\r\n a\r\n" reads back as
    // "a", so a value's edge spaces are not kept.
    static const QRegularExpression edges(QStringLiteral("^[ \r\n]+|[ \r\n]+$"));
    // Values is cleared first, unlike the other readers, which append.
    Values.clear();
    const int count = boundedCount(list, key(prefix, "StateArrayCount"), MaxRules);
    for (int i = 0; i < count; ++i) {
        const QStringList lines = KeyValue::LoadListBlock(list, prefix + QStringLiteral("StateArrayItem_%1_").arg(i));
        QString value = lines.join(QStringLiteral("\r\n"));
        value.remove(edges);
        Values.append(value);
    }
}

TOptimizationGlobalStateObject::TOptimizationGlobalStateObject() = default;
TOptimizationGlobalStateObject::~TOptimizationGlobalStateObject() = default;

void TOptimizationGlobalStateObject::Reset(bool keepPending)
{
    // HasRandomSeed and RandomSeed survive a reset. Nodes are always removed, and queued cases
    // only when keepPending is false.
    OriginalValueInit = false;
    LastIterationComplete = false;
    TotalCases = 0;
    SmartSearchIteration = 0;
    SmartSearchLastID = 0;
    if (!keepPending)
        ClearPending();
    RemoveNodes();
}

void TOptimizationGlobalStateObject::CopyStateFrom(const TOptimizationGlobalStateObject& other)
{
    OriginalValueInit = other.OriginalValueInit;
    LastIterationComplete = other.LastIterationComplete;
    TotalCases = other.TotalCases;
    SmartSearchIteration = other.SmartSearchIteration;
    SmartSearchLastID = other.SmartSearchLastID;
    HasRandomSeed = other.HasRandomSeed;
    RandomSeed = other.RandomSeed;
    // Existing nodes are destroyed, then each of other's nodes is deep-copied through
    // CopyStateFrom, so neither object shares a node or a connection.
    RemoveNodes();
    for (const auto& node : other.m_nodes) {
        auto copy = std::make_unique<TOptimizationStateObject>();
        copy->CopyStateFrom(*node);
        m_nodes.push_back(std::move(copy));
    }
    m_pending = other.m_pending;
}

void TOptimizationGlobalStateObject::RemoveNodes()
{
    // Popping from the back destroys nodes in reverse order of addition.
    while (!m_nodes.empty())
        m_nodes.pop_back();
}

TOptimizationStateObject* TOptimizationGlobalStateObject::Node(int index)
{
    return index >= 0 && index < NodeCount() ? m_nodes[index].get() : nullptr;
}

const TOptimizationStateObject* TOptimizationGlobalStateObject::Node(int index) const
{
    return index >= 0 && index < NodeCount() ? m_nodes[index].get() : nullptr;
}

TOptimizationStateObject& TOptimizationGlobalStateObject::AddNode(const QString& computerName, const QString& ip,
                                                                  const QString& localName, bool local, int port)
{
    // The node is owned by m_nodes through a unique_ptr, so the returned reference stays valid
    // when more nodes are added and ends only with RemoveNodes or the object.
    auto node = std::make_unique<TOptimizationStateObject>();
    node->ComputerName = computerName;
    node->IP = ip;
    node->LocalName = localName;
    node->LocalNode = local;
    node->Port = port;
    m_nodes.push_back(std::move(node));
    return *m_nodes.back();
}

TOptimizationStateArray TOptimizationGlobalStateObject::TakeFirstPending()
{
    // An empty queue yields an empty array, which IsEmptyCase also reports for a case whose values
    // are all empty.
    if (m_pending.isEmpty())
        return TOptimizationStateArray();
    return m_pending.takeFirst();
}

TOptimizationStateArray TOptimizationGlobalStateObject::TakePendingAt(int index)
{
    // An out-of-range index yields an empty array and leaves the queue unchanged.
    if (index < 0 || index >= m_pending.size())
        return TOptimizationStateArray();
    return m_pending.takeAt(index);
}

void TOptimizationGlobalStateObject::WriteKeys(TasKeyValueList& list, const QString& prefix) const
{
    // Counters and nodes come first, then the queue, the same order the suspended variant uses.
    writeCounters(list, prefix);
    writePending(list, prefix, m_pending);
}

void TOptimizationGlobalStateObject::WriteSuspendedKeys(TasKeyValueList& list, const QString& prefix,
                                                       const TOptimizationStateObject& generator) const
{
    writeCounters(list, prefix);
    // Works on a copy, so saving leaves the live queue untouched.
    QVector<TOptimizationStateArray> pending = m_pending;
    for (int n = 0; n < NodeCount(); ++n) {
        const TOptimizationStateObject& node = *m_nodes[n];
        // Only nodes still waiting for a result, and neither excluded nor bad, contribute their
        // in-flight case, built with generator's original values for disabled rules.
        if (!node.ResultPending || node.Excluded || node.BadNode)
            continue;
        pending.append(node.CurrentCase(generator));
        // Set after writeCounters stored the node's true flag, so the stored node shows no result
        // pending and its case is kept only in the stored queue.
        list.SetBool(prefix + QStringLiteral("State_%1_ResultPending").arg(n), false);
    }
    writePending(list, prefix, pending);
}

void TOptimizationGlobalStateObject::writeCounters(TasKeyValueList& list, const QString& prefix) const
{
    list.SetBool(key(prefix, "OriginalValueInit"), OriginalValueInit);
    list.SetBool(key(prefix, "LastIterationComplete"), LastIterationComplete);
    list.SetInt(key(prefix, "TotalCases"), TotalCases);
    list.SetInt(key(prefix, "SmartSearchIteration"), SmartSearchIteration);
    list.SetInt(key(prefix, "SmartSearchLastID"), SmartSearchLastID);
    // Without a seed the key is omitted; ReadKeys then reports no seed.
    if (HasRandomSeed)
        list.SetInt(key(prefix, "RandomSeed"), RandomSeed);
    list.SetInt(key(prefix, "StateCount"), NodeCount());
    for (int n = 0; n < NodeCount(); ++n)
        m_nodes[n]->WriteKeys(list, prefix + QStringLiteral("State_%1_").arg(n));
}

void TOptimizationGlobalStateObject::writePending(TasKeyValueList& list, const QString& prefix,
                                                  const QVector<TOptimizationStateArray>& pending)
{
    // Each case is wrapped in a state array object so its values go through the multi-line
    // list-block form.
    list.SetInt(key(prefix, "PendingCaseCount"), pending.size());
    for (qsizetype n = 0; n < pending.size(); ++n) {
        TOptimizationStateArrayObject array;
        array.Values = pending[n];
        array.WriteKeys(list, prefix + QStringLiteral("PendingCase_%1_").arg(n));
    }
}

void TOptimizationGlobalStateObject::ReadKeys(const TasKeyValueReader& list, const QString& prefix)
{
    OriginalValueInit = KeyValue::ReadBool(list, key(prefix, "OriginalValueInit"));
    LastIterationComplete = KeyValue::ReadBool(list, key(prefix, "LastIterationComplete"));
    TotalCases = KeyValue::ReadInt64(list, key(prefix, "TotalCases"), 0);
    SmartSearchIteration = KeyValue::ReadInt64(list, key(prefix, "SmartSearchIteration"), 0);
    SmartSearchLastID = KeyValue::ReadInt64(list, key(prefix, "SmartSearchLastID"), 0);
    qint64 seed = 0;
    // Accepted only within 0..4294967295, the quint32 range: "-1" or "4294967296" leaves no seed
    // and RandomSeed 0.
    HasRandomSeed = KeyValue::ParseInt64(list.Get(key(prefix, "RandomSeed")), seed) && seed >= 0
        && seed <= qint64(std::numeric_limits<quint32>::max());
    RandomSeed = HasRandomSeed ? quint32(seed) : 0;
    // Nodes and pending cases are appended without clearing what the object already holds.
    const int nodes = boundedCount(list, key(prefix, "StateCount"), MaxNodes);
    for (int n = 0; n < nodes; ++n) {
        auto node = std::make_unique<TOptimizationStateObject>();
        node->ReadKeys(list, prefix + QStringLiteral("State_%1_").arg(n));
        m_nodes.push_back(std::move(node));
    }
    const int pending = boundedCount(list, key(prefix, "PendingCaseCount"), MaxPending);
    for (int n = 0; n < pending; ++n) {
        TOptimizationStateArrayObject array;
        array.ReadKeys(list, prefix + QStringLiteral("PendingCase_%1_").arg(n));
        m_pending.append(array.Values);
    }
}

bool TOptimizationStateObject::CheckKeys(const TasKeyValueReader& list, const QString& prefix, QString* error)
{
    TasStoredKeyCheck check(list, error);
    qint64 count = 0;
    // IterationCount must be 0 or more, and the item count must be within MaxRules; each counted
    // item needs its ItemType and FirstUse keys.
    if (!check.Integer(key(prefix, "IterationCount"), 0, std::numeric_limits<qint64>::max())
        || !check.Count(key(prefix, "StateItemCount"), MaxRules, count))
        return false;
    for (qint64 n = 0; n < count; ++n) {
        const QString item = prefix + QStringLiteral("StateItem_%1_").arg(n);
        if (!check.Present(item + QStringLiteral("ItemType")) || !check.Present(item + QStringLiteral("FirstUse")))
            return false;
    }
    return true;
}

bool TOptimizationGlobalStateObject::CheckKeys(const TasKeyValueReader& list, const QString& prefix, QString* error)
{
    TasStoredKeyCheck check(list, error);
    qint64 nodes = 0;
    qint64 pending = 0;
    // Stops at the first failure. Node checks share the same error pointer, and each pending case
    // has only its value count checked, not its lines.
    if (!check.Integer(key(prefix, "TotalCases"), 0, std::numeric_limits<qint64>::max())
        || !check.Count(key(prefix, "StateCount"), MaxNodes, nodes)
        || !check.Count(key(prefix, "PendingCaseCount"), MaxPending, pending))
        return false;
    for (qint64 n = 0; n < nodes; ++n)
        if (!TOptimizationStateObject::CheckKeys(list, prefix + QStringLiteral("State_%1_").arg(n), error))
            return false;
    for (qint64 n = 0; n < pending; ++n) {
        qint64 values = 0;
        if (!check.Count(prefix + QStringLiteral("PendingCase_%1_StateArrayCount").arg(n), MaxRules, values))
            return false;
    }
    return true;
}

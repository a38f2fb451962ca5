#pragma once

#include "engine/datetime.h"
#include "project/keyvaluelist.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TasHostConnection;
class TOptimizationSetupObject;

// Case values: one value text per rule, in rule order, in display form. A
// case whose every element is empty stands for no case.
using TOptimizationStateArray = QStringList;

bool IsEmptyCase(const TOptimizationStateArray& values);

// The state of one rule inside a node state or the generator state.
class TOptimizationStateItem final {
public:
    int ItemType = 0;
    bool Enabled = false;
    QString LastValue;
    QString OriginalValue;
    bool FirstUse = true;

    void WriteKeys(TasKeyValueList& list, const QString& prefix) const;
    void ReadKeys(const TasKeyValueReader& list, const QString& prefix);

    friend bool operator==(const TOptimizationStateItem&, const TOptimizationStateItem&) = default;
};

// A node state (what one node of the run is doing) or the generator state
// (where the case generators stand, the run's overall counters and the
// rules' original values).
class TOptimizationStateObject final {
public:
    TOptimizationStateObject();
    ~TOptimizationStateObject();
    TOptimizationStateObject(const TOptimizationStateObject&) = delete;
    TOptimizationStateObject& operator=(const TOptimizationStateObject&) = delete;

    QString ComputerName;
    bool LocalNode = true;
    QString LocalName;
    QString IP;
    int Port = 0;                // 0: the TCP port of the network settings; not stored
    bool RecalcRequested = false;
    bool ResultPending = false;
    bool Excluded = false;       // not stored
    bool BadNode = false;
    int FailureCount = 0;        // not stored
    quint64 FailureStart = 0;    // tick count in ms; not stored
    qint64 IterationCount = 0;
    qint64 GeneratedCombinations = 0;
    double TimeConsumed = 0;     // days
    TDateTime CurrentStart = 0;
    int SmartSearchState = 0;
    // The open connection to the node, owned; not stored.
    std::unique_ptr<TasHostConnection> Connection;

    int ItemCount() const { return int(m_items.size()); }
    // Null when the index is out of range.
    TOptimizationStateItem* Item(int index);
    const TOptimizationStateItem* Item(int index) const;
    void AddItem(const TOptimizationStateItem& item) { m_items.append(item); }

    // Clears the run flags, counters and times, closes the connection and
    // makes one item per rule (class and enabled flag from the rule, empty
    // values, FirstUse set). Names, address, port, excluded and bad flags and
    // the failure fields stay.
    void ResetFromSetup(const TOptimizationSetupObject& setup);

    // One value per rule: the item's LastValue when it is enabled, else the
    // original value held by `originals` (the generator state).
    TOptimizationStateArray CurrentCase(const TOptimizationStateObject& originals) const;

    // "" for the local node, "__" + LocalName + "__" for any other.
    QString NodeChartPrefix() const;
    QString NodeChartName(const QString& chart) const { return NodeChartPrefix() + chart; }

    // Becomes a copy of other without its connection (this one's is
    // closed): a snapshot that another thread may write out.
    void CopyStateFrom(const TOptimizationStateObject& other);

    void WriteKeys(TasKeyValueList& list, const QString& prefix) const;
    void ReadKeys(const TasKeyValueReader& list, const QString& prefix);
    // Whether a state stored under prefix is whole (its counters and every
    // rule's item are there). Returns false and sets *error naming the key.
    static bool CheckKeys(const TasKeyValueReader& list, const QString& prefix, QString* error = nullptr);

private:
    QVector<TOptimizationStateItem> m_items;
};

// One pending case.
class TOptimizationStateArrayObject final {
public:
    TOptimizationStateArray Values;

    // Each value is split into lines, so values may hold line breaks.
    void WriteKeys(TasKeyValueList& list, const QString& prefix) const;
    // A value is its lines joined with line breaks, trimmed of leading and
    // trailing blanks and line breaks.
    void ReadKeys(const TasKeyValueReader& list, const QString& prefix);
};

// The run-wide state: one node state per node of the run (the local node
// first), the pending cases and the run's counters.
class TOptimizationGlobalStateObject final {
public:
    TOptimizationGlobalStateObject();
    ~TOptimizationGlobalStateObject();
    TOptimizationGlobalStateObject(const TOptimizationGlobalStateObject&) = delete;
    TOptimizationGlobalStateObject& operator=(const TOptimizationGlobalStateObject&) = delete;

    bool OriginalValueInit = false;
    bool LastIterationComplete = false;
    qint64 TotalCases = 0;
    qint64 SmartSearchIteration = 0;
    qint64 SmartSearchLastID = 0;
    // The random generator's seed when the state was stored, so that a
    // resumed random run draws what the uninterrupted run would have drawn.
    bool HasRandomSeed = false;
    quint32 RandomSeed = 0;

    // Clears the run flags and counters and frees the node states (last
    // first); the pending list too unless told to keep it.
    void Reset(bool keepPending);

    // Frees the node states, the last first.
    void RemoveNodes();

    // Becomes a copy of other, its node states without connections: a
    // snapshot that another thread may write out. The texts are shared, so
    // the copy is cheap.
    void CopyStateFrom(const TOptimizationGlobalStateObject& other);

    int NodeCount() const { return int(m_nodes.size()); }
    // Null when the index is out of range.
    TOptimizationStateObject* Node(int index);
    const TOptimizationStateObject* Node(int index) const;
    TOptimizationStateObject& AddNode(const QString& computerName, const QString& ip, const QString& localName,
                                      bool local, int port);

    int PendingCount() const { return int(m_pending.size()); }
    const TOptimizationStateArray& PendingAt(int index) const { return m_pending[index]; }
    void AppendPending(const TOptimizationStateArray& values) { m_pending.append(values); }
    // Removes and returns the first pending case; an empty case when there is
    // none.
    TOptimizationStateArray TakeFirstPending();
    // Removes and returns the pending case at index; an empty case outside
    // the list.
    TOptimizationStateArray TakePendingAt(int index);
    void ClearPending() { m_pending.clear(); }

    void WriteKeys(TasKeyValueList& list, const QString& prefix) const;
    // The keys as they would be after a suspension: the case of every node
    // with a result pending is written at the end of the pending list (its
    // disabled rules at the original values the generator state holds), and
    // no node has a result pending. The state itself is not changed.
    void WriteSuspendedKeys(TasKeyValueList& list, const QString& prefix,
                            const TOptimizationStateObject& generator) const;
    void ReadKeys(const TasKeyValueReader& list, const QString& prefix);
    // Whether a run-wide state stored under prefix is whole: its counters,
    // every node state and every pending case that its counts announce.
    // Returns false and sets *error naming the key.
    static bool CheckKeys(const TasKeyValueReader& list, const QString& prefix, QString* error = nullptr);

private:
    // Everything but the pending list.
    void writeCounters(TasKeyValueList& list, const QString& prefix) const;
    static void writePending(TasKeyValueList& list, const QString& prefix,
                             const QVector<TOptimizationStateArray>& pending);

    std::vector<std::unique_ptr<TOptimizationStateObject>> m_nodes;
    QVector<TOptimizationStateArray> m_pending;
};

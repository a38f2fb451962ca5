#pragma once

#include "engine/casesource.h"
#include "engine/optimizationsetupobject.h"
#include "engine/optimizationstate.h"
#include "engine/resultsaccess.h"
#include "engine/valueforms.h"
#include "host/hostconnection.h"

#include <QStringList>

#include <functional>

// The services of the front end that the exchanges with a node use.
struct TasDispatchServices {
    TasHostConnector* Connector = nullptr;
    // The TCP port of the network settings, for nodes without a port of
    // their own.
    std::function<int()> TcpPort;
    // Waits the given milliseconds while the front end processes its events.
    std::function<void(int)> Wait;
    // Processes waiting events once.
    std::function<void()> ProcessMessages;
    std::function<quint64()> TickCount;
    std::function<TDateTime()> Now;
    // The texts shown on a node's blocked chart window: the title
    // ("Paramora - " + project file name) and the status ("Completion Time -
    // ..." or "N/A").
    std::function<QString()> BlockTitle;
    std::function<QString()> BlockStatus;
    // The completion check of the run controller, run when a node asks for
    // its first case after the last case was generated.
    std::function<void()> CompletionCheck;
    // The waits for a chart to become idle and its window blocked before a
    // tick replay have this limit; then the node counts as failing.
    int ReplayWaitLimitMs = 60000;
    // Reads the dates a host reports (the rule value text forms).
    TasValueFormat Format{QLocale::c()};
};

// What happens between the optimizer and one node on each run tick: the
// node's connection, the preparation of its chart for its first case, each
// further case (only changed values are sent), and the collection of a
// finished case's statistics.
class TasCaseDispatch final {
public:
    TasCaseDispatch(const TOptimizationSetupObject& setup, TOptimizationGlobalStateObject& global,
                    TasCaseSource& source, TasResultsStore* results, const QStringList* snapshot,
                    const TasDispatchServices& services);

    // The node's open connection, or a new one (its session may not have
    // opened: its commands then fail). Null only when none can be created.
    TasHostConnection* GetNodeConnection(TOptimizationStateObject& node);
    // Unblocks the node's chart window and closes its connection.
    void ReleaseNode(TOptimizationStateObject& node);

    // Each returns false when the node is to count as failing in this tick
    // (a host that never becomes ready for a tick replay); a command that
    // fails otherwise just ends the exchange, to be tried again.
    bool PrepareFirstCase(TasHostConnection& connection, TOptimizationStateObject& node);
    bool SendNextCase(TasHostConnection& connection, TOptimizationStateObject& node);
    // Stores the result unless a command fails or the case is already
    // recorded. A command refused by a host that still answers loses the
    // case; when the connection itself is gone (the node died after
    // finishing), returns false: the case stays with the node, which counts
    // as failing, so it is handed to another node rather than lost.
    bool CollectResult(TasHostConnection& connection, TOptimizationStateObject& node);

    // The snapshot lines may change between runs.
    void SetSnapshot(const QStringList* snapshot) { m_snapshot = snapshot; }

private:
    enum class Start { Recalc, Reload, TickReplay };
    bool startComputation(TasHostConnection& connection, TOptimizationStateObject& node, bool reload,
                          bool waitBeforeReplay);
    bool waitUntil(const std::function<bool()>& ready, int stepMs, int limitMs);
    void blockMessage(TasHostConnection& connection, const QString& chart, const QString& action);

    const TOptimizationSetupObject& m_setup;
    TOptimizationGlobalStateObject& m_global;
    TasCaseSource& m_source;
    TasResultsStore* m_results;
    const QStringList* m_snapshot;
    TasDispatchServices m_services;
};

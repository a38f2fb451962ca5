#pragma once

#include "engine/casesource.h"
#include "engine/optimizationsetupobject.h"
#include "engine/optimizationstate.h"
#include "engine/resultsaccess.h"
#include "engine/valueforms.h"
#include "host/discovery/nodeendpoint.h"
#include "host/hostconnection.h"
#include "run/casereadback.h"
#include "run/chartsnapshot.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>

// The services of the front end that the exchanges with a node use.
struct TasDispatchServices {
    TasHostConnector* Connector = nullptr;
    // The TCP port of the network settings, for nodes without a port of
    // their own.
    std::function<int()> TcpPort;
    // Pauses the exchange for the given milliseconds; the event loop goes on.
    std::function<QCoro::Task<>(int)> Wait;
    std::function<quint64()> TickCount;
    std::function<TDateTime()> Now;
    // The texts shown on a node's blocked chart window: the title
    // ("Paramora - " + project file name) and the status ("Completion Time -
    // ..." or "N/A").
    std::function<QString()> BlockTitle;
    std::function<QString()> BlockStatus;
    // True once the run is being stopped: the polling waits end early and no
    // further case is taken. May be empty.
    std::function<bool()> Stopping;
    // The waits for a chart to become idle and its window blocked before a
    // tick replay have this limit; then the node counts as failing.
    int ReplayWaitLimitMs = 60000;
    // Reads the dates a host reports (the rule value text forms).
    TasValueFormat Format { QLocale::c() };
};

// How one exchange with a node ended, for the run controller's node loop.
struct TasExchangeResult {
    // What becomes of a case the exchange took and did not leave running on
    // the node.
    enum class Handback {
        None,
        // Not computed through no fault of the case (a missed reply, a
        // preparation that timed out): back to the pending list.
        Returned,
        // Computed or stored wrongly on a node that still answers (a value or
        // the computation refused, statistics that cannot be fetched or
        // stored): back to the pending list once, then lost.
        Lost,
    };

    // The node failed in this tick (counts towards its failure window).
    bool Failed = false;
    // What failed, for the run log.
    QString Failure;
    // A reply went missing (a late one would pass for the answer to a later
    // request) or the session is not open: the connection must not be used
    // again.
    bool DropConnection = false;
    // CollectResult: the case's row is in the table (or was there already).
    bool Collected = false;
    // CollectResult: the table cannot take rows; the case is handed back.
    bool StoreFailed = false;
    Handback Back = Handback::None;
    TOptimizationStateArray Case;
    // The node refused this rule's value (0-based; -1: none): it answered,
    // so the value itself may be what the nodes cannot take.
    int RefusedRule = -1;
    QString RefusedValue;
    // CollectResult: the chart no longer held the case's values when its
    // statistics had been read (something else changed it meanwhile). The
    // case is lost, but the node did nothing wrong: Failed is set only to
    // carry Failure, and no failure window counts it.
    bool ChartChanged = false;
    // CollectResult: why the node says the case can never trade (its
    // statistics are stored all the same), with the case's values.
    QStringList Warnings;
    TOptimizationStateArray WarnedCase;
};

// What happens between the optimizer and one node on each run tick: the
// node's connection, the preparation of its chart for its first case, each
// further case (only changed values are sent), the collection of a finished
// case's statistics and the release of the node. Every exchange is a
// coroutine on the main thread; its waits let the other nodes and the
// window go on. The node state, the setup and the case source must live
// until an exchange has finished, and one node has at most one exchange
// under way.
class TasCaseDispatch final {
public:
    // snapshot is read at each preparation (it may be taken or cleared
    // during a run); null means none.
    TasCaseDispatch(const TOptimizationSetupObject& setup, TOptimizationGlobalStateObject& global,
        TasCaseSource& source, TasResultsStore* results, const TasChartSnapshot* snapshot,
        const TasDispatchServices& services);

    // The node failed at command (the connection's LastStatus tells how).
    static TasExchangeResult CommandFailed(const TasHostConnection& connection, const char* command);

    // Whether the node holds a connection that is still up.
    static bool HasLiveConnection(TOptimizationStateObject& node);
    // The node's open connection, or a new one (its session may not have
    // opened: its commands then fail). Null only when none can be created.
    QCoro::Task<TasHostConnection*> GetNodeConnection(TOptimizationStateObject& node);
    // Takes the node's connection at once (the node state may go away), then
    // unblocks the node's chart window and closes the connection.
    static QCoro::Task<> ReleaseNode(TOptimizationStateObject& node, QString chart);

    // The preparation of a node's chart and its first case; until it has
    // dispatched a case the node stays unprepared and the exchange is tried
    // again at the next tick. A busy chart or a chart window just created is
    // no failure; a command that fails is.
    QCoro::Task<TasExchangeResult> PrepareFirstCase(TasHostConnection& connection, TOptimizationStateObject& node);
    // The next case on a prepared node: only the changed values are sent.
    QCoro::Task<TasExchangeResult> SendNextCase(TasHostConnection& connection, TOptimizationStateObject& node);
    // Fetches a finished case's statistics, reads back the case's values from
    // the chart (statistics of a chart whose values changed meanwhile spoil
    // the case) and stores them; clears
    // ResultPending unless the node failed without an answer (the case then
    // stays with the node).
    QCoro::Task<TasExchangeResult> CollectResult(TasHostConnection& connection, TOptimizationStateObject& node);

    void SetSnapshot(const TasChartSnapshot* snapshot) { m_snapshot = snapshot; }

private:
    // What a poll asks the node: is the chart idle, is its window blocked.
    enum class Ask { Idle, Blocked };
    enum class Poll { Ready, TimedOut, Stopped, Missed };

    bool stopping() const;
    // The case's statistics are not the case's: the chart was changed under
    // it. The node's values are unknown from here on.
    TasExchangeResult chartChanged(
        TOptimizationStateObject& node, const QString& failure, const TOptimizationStateArray& values) const;
    // Where the node is reached; its Key() tells the hosts apart whose forms
    // of values were learnt.
    TasNodeEndpoint endpointOf(const TOptimizationStateObject& node) const;
    // Asks every pollMs until the node reports ready, limitMs have passed,
    // the run is being stopped or a reply goes missing.
    QCoro::Task<Poll> pollUntil(TasHostConnection& connection, QString chart, Ask ask, int pollMs, int limitMs);
    QCoro::Task<> blockMessage(TasHostConnection& connection, QString chart, QString action);
    QCoro::Task<TasExchangeResult> startComputation(TasHostConnection& connection, TOptimizationStateObject& node,
        bool reload, bool waitBeforeReplay, TOptimizationStateArray values);
    // Makes values the node's case (its items' LastValue, ResultPending) and
    // returns the rules to send: every enabled one, or only those whose value
    // changed.
    QVector<int> noteCase(TOptimizationStateObject& node, const TOptimizationStateArray& values, bool onlyChanged) const;
    QCoro::Task<TasExchangeResult> sendValues(TasHostConnection& connection, TOptimizationStateObject& node,
        QVector<int> send, TOptimizationStateArray values, bool& reload);

    const TOptimizationSetupObject& m_setup;
    TOptimizationGlobalStateObject& m_global;
    TasCaseSource& m_source;
    TasResultsStore* m_results;
    const TasChartSnapshot* m_snapshot;
    TasDispatchServices m_services;
    TasCaseReadBack m_readBack;
};

#pragma once

#include "engine/datetime.h"
#include "engine/optimizationsetupobject.h"
#include "host/hostconnection.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>

class TasMessageDialog;

// The reference chart's definition as the host describes it (the lines of
// APPGETWINDOW, never looked into) and the moment it was taken. Every node's
// copy of the chart is brought in line with it before its first case.
struct TasChartSnapshot {
    bool Exists = false;
    QStringList Lines;
    TDateTime Time = 0;

    void Clear()
    {
        Exists = false;
        Lines.clear();
        Time = 0;
    }
    // "yy/mm/dd hh:nn:ss" of the snapshot time, or "No snapshot".
    QString StatusText() const;
};

// How the operations reach the local node and the user.
struct TasLocalNodeAccess {
    TasHostConnector* Connector = nullptr;
    std::function<int()> TcpPort;
    // Pauses for the given milliseconds; the event loop goes on.
    std::function<QCoro::Task<>(int)> Wait;
    std::function<quint64()> TickCount;
    std::function<TDateTime()> Now;
    TasMessageDialog* Dialog = nullptr;
};

// The user's operations on the reference chart and its snapshot. Each opens
// a connection to the local node (127.0.0.1 on the TCP port of the network
// settings) for the action and closes it at its end.
//
// The host exchanges are coroutines on the main thread: the window stays
// live (and a run goes on) while they wait. A caller may co_await the task,
// hand it to QCoro::connect to be told the result, or drop it (the
// operation still runs to its end). The operations object and the snapshot
// passed in must live until the task has finished; text arguments are
// copied before the first wait, and the snapshot's lines are read before
// the first wait of an operation that sends them. Questions and messages go
// through the message dialog (a modal dialog runs its own event loop, so
// other exchanges go on meanwhile).
class TasSnapshotOperations final {
public:
    explicit TasSnapshotOperations(const TasLocalNodeAccess& access);

    // Takes a new snapshot of chart: false (the previous snapshot stays)
    // unless the chart exists and its definition arrives. A busy chart is
    // waited for up to 30 s, then the definition is asked for anyway.
    QCoro::Task<bool> TakeSnapshot(TasChartSnapshot& snapshot, QString chart) const;
    // "Update": asks before replacing an existing snapshot; reports a failure.
    QCoro::Task<bool> UpdateSnapshot(TasChartSnapshot& snapshot, QString chart) const;
    // "Sync": pushes the snapshot back into the reference chart after asking.
    QCoro::Task<bool> SyncSnapshot(const TasChartSnapshot& snapshot, QString chart) const;
    // "Clear": asks before dropping an existing snapshot. No host exchange.
    void ClearSnapshot(TasChartSnapshot& snapshot) const;

    // Applies a recorded case (its values Op_1..Op_n, display form) to the
    // reference chart and recalculates or reloads it. Host failures are
    // silent. Gives whether a connection was made.
    QCoro::Task<bool> ActivateValues(TOptimizationSetupObject setup, QStringList values) const;

    // The debug window's "Sync Chart": brings one network node's copy of the
    // chart (prefix "__" + localName + "__") in line with the snapshot.
    // address is the node's address (empty: "IP not resolved").
    QCoro::Task<bool> SyncNodeChart(
        QString address, QString localName, QString chart, const TasChartSnapshot& snapshot) const;

private:
    QCoro::Task<std::unique_ptr<TasHostConnection>> connect(QString address) const;
    int ask(const QString& text, int buttons, int defaultButton) const;
    void inform(const QString& text) const;

    TasLocalNodeAccess m_access;
};

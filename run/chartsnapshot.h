#pragma once

#include "engine/datetime.h"
#include "engine/optimizationsetupobject.h"
#include "host/hostconnection.h"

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
    // Waits the given milliseconds while the front end processes its events.
    std::function<void(int)> Wait;
    std::function<quint64()> TickCount;
    std::function<TDateTime()> Now;
    TasMessageDialog* Dialog = nullptr;
};

// The user's operations on the reference chart and its snapshot. Each opens
// a connection to the local node (127.0.0.1 on the TCP port of the network
// settings) for the action and closes it at its end.
class TasSnapshotOperations final {
public:
    explicit TasSnapshotOperations(const TasLocalNodeAccess& access);

    // Takes a new snapshot of chart: false (the previous snapshot stays)
    // unless the chart exists and its definition arrives. A busy chart is
    // waited for up to 30 s, then the definition is asked for anyway.
    bool TakeSnapshot(TasChartSnapshot& snapshot, const QString& chart) const;
    // "Update": asks before replacing an existing snapshot; reports a failure.
    bool UpdateSnapshot(TasChartSnapshot& snapshot, const QString& chart) const;
    // "Sync": pushes the snapshot back into the reference chart after asking.
    bool SyncSnapshot(const TasChartSnapshot& snapshot, const QString& chart) const;
    // "Clear": asks before dropping an existing snapshot.
    void ClearSnapshot(TasChartSnapshot& snapshot) const;

    // Applies a recorded case (its values Op_1..Op_n, display form) to the
    // reference chart and recalculates or reloads it. Host failures are
    // silent. Returns whether a connection was made.
    bool ActivateValues(const TOptimizationSetupObject& setup, const QStringList& values) const;

    // The debug window's "Sync Chart": brings one network node's copy of the
    // chart (prefix "__" + localName + "__") in line with the snapshot.
    // address is the node's address (empty: "IP not resolved").
    bool SyncNodeChart(const QString& address, const QString& localName, const QString& chart,
                       const TasChartSnapshot& snapshot) const;

private:
    std::unique_ptr<TasHostConnection> connectLocal() const;
    bool waitFor(const std::function<bool()>& ready, int stepMs, int limitMs) const;
    int ask(const QString& text, int buttons, int defaultButton) const;
    void inform(const QString& text) const;

    TasLocalNodeAccess m_access;
};

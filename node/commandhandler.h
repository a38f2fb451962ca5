#pragma once

#include "node/faultplan.h"
#include "node/workspace.h"

#include "host/protocol/protocolcodec.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

namespace QuorvantaNode {

// What the node does with one received line.
struct TasHandlerOutput {
    QList<QByteArray> Lines; // reply lines, without line ends
    bool Close = false; // end the session after sending Lines
};

// One session of the host command protocol: turns request lines into reply
// lines against the shared workspace. Knows nothing of sockets, so tests
// drive it directly. Before OPEN, and for unknown or malformed requests, the
// reply is "FAILED"; CLOSE gives no reply and closes. After an APPSYNCWINDOW
// that was accepted, the following lines are the chart definition, up to
// the end marker; that stream has no reply. Chart commands work on open
// charts only (APPOPENWINDOW and APPOPENCREATEWINDOW open them).
class TasCommandHandler final {
public:
    static constexpr int MaxStreamLines = 20000;
    static constexpr qsizetype MaxStreamBytes = 8 * 1024 * 1024;

    // The workspace must outlive the handler.
    TasCommandHandler(TasWorkspace& workspace, const TasFaultPlan& faults);

    TasHandlerOutput HandleLine(const QByteArray& line);

    bool SessionOpen() const { return m_open; }
    bool InContentStream() const { return m_streaming; }

private:
    using Args = QStringList;
    using Reply = QList<QByteArray>;

    Reply Dispatch(const QByteArray& command, const Args& args);
    void ReadStreamLine(const QByteArray& line);

    Reply ChartBusy(const Args& a);
    Reply ChartExists(const Args& a);
    Reply ChartIndicatorParamList(const QByteArray& command, const Args& a);
    Reply ChartSetValue(const Args& a);
    Reply ChartGetValue(const Args& a);
    Reply ChartIndicatorNameToIndex(const Args& a);
    Reply ChartSnapshot(const Args& a, bool byDateRange);
    Reply ChartGetAllStats(const Args& a);
    Reply ChartCompute(const QByteArray& command, const Args& a);
    Reply ChartProcessing(const QByteArray& command, const Args& a);
    Reply ChartIndicatorCount(const Args& a);
    Reply ChartIndicatorName(const Args& a);
    Reply AppOpenWindow(const Args& a);
    Reply AppBlock(const QByteArray& command, const Args& a);
    Reply AppGetWindow(const Args& a);
    Reply AppSyncWindow(const Args& a);
    Reply AppOpenCreateWindow(const Args& a);
    Reply AppGetWindowList(const Args& a);

    // The open chart named by the argument, or null.
    TasChartState* OpenChart(const QString& name);
    // The latest computation with its system run for indicator index, or
    // false when there is none (busy with the first computation, failed,
    // not a system).
    bool SystemRun(TasChartState& chart, int index, std::shared_ptr<const TasChartComputation>& computation,
        const TasSystemRun*& run);

    // Statistics fixed by a snapshot: computed from one computation.
    struct Snapshot {
        int System = -1;
        std::shared_ptr<const TasChartComputation> Computation;
        QVector<TasStatRecord> Stats;
    };

    TasWorkspace& m_workspace;
    TasFaultPlan m_faults;
    bool m_open = false;
    int m_requests = 0;
    QHash<QString, Snapshot> m_snapshots; // by chart name

    bool m_streaming = false;
    QString m_streamChart;
    QStringList m_streamLines;
    qsizetype m_streamBytes = 0;
    bool m_streamOverflow = false;
};

} // namespace QuorvantaNode

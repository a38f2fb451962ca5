#pragma once

#include "host/protocol/protocolcodec.h"

#include <QCoroTask>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// How the last command of a connection ended.
enum class TasCommandStatus {
    // A reply came and was read.
    Replied,
    // Nothing was sent: no session, another command still under way, or an
    // argument that cannot be sent.
    NotSent,
    // No reply line in time, an empty line, or a broken connection. The
    // connection is out of step with the host from here on: a late reply
    // would pass for the answer to a later request.
    NoReply,
    // The host answered "FAILED".
    Refused,
    // A reply came that does not read (Base64, a number, statistics).
    BadReply,
};

// One session with a Quorvanta node: every command of the host command
// protocol, each a coroutine on the main thread whose waits let the event
// loop go on. Every operation reports failure as false and never throws;
// results come back through reference arguments, which must live until the
// task has finished (co_await it at once): lists are cleared on entry, flags
// start false, and other results are written only on success. Input
// arguments are taken before the first wait. One command at a time: a
// command started while another is under way fails without sending.
// TasQuorvantaTCPCommand is the real implementation; tests substitute
// scripted ones.
class TasHostConnection {
public:
    virtual ~TasHostConnection() = default;

    // Whether the TCP connection is up.
    virtual bool IsConnected() = 0;
    // Whether the host accepted OPEN.
    virtual bool IsSessionOpen() const = 0;
    // How the last command ended (also for commands that report success on
    // "FAILED", such as ChartBusy and ChartExists).
    virtual TasCommandStatus LastStatus() const = 0;

    // busy is true exactly when the reply is "READY"; "FAILED" gives true with
    // busy false; no reply gives false.
    virtual QCoro::Task<bool> ChartBusy(const QString& chart, bool& busy) = 0;
    // Returns true whenever the session is open; exists is true exactly when
    // the reply is "READY".
    virtual QCoro::Task<bool> ChartExists(const QString& chart, bool& exists) = 0;
    // Current values, one text per parameter, each line followed by CR LF; no
    // entries give one empty text.
    virtual QCoro::Task<bool> ChartIndicatorParams(const QString& chart, int indicator, QStringList& values) = 0;
    virtual QCoro::Task<bool> ChartIndicatorParamNames(const QString& chart, int indicator, QStringList& names) = 0;
    virtual QCoro::Task<bool> ChartIndicatorParamTypes(const QString& chart, int indicator, QStringList& types) = 0;
    virtual QCoro::Task<bool> ChartIndicatorParamDefaults(
        const QString& chart, int indicator, int parameter, QStringList& defaults)
        = 0;
    virtual QCoro::Task<bool> ChartSetValue(const QString& chart, const QString& name, int index, const QString& value)
        = 0;
    virtual QCoro::Task<bool> ChartGetValue(const QString& chart, const QString& name, int index, QString& value) = 0;
    virtual QCoro::Task<bool> ChartIndicatorNameToIndex(const QString& chart, const QString& systemText, int& index)
        = 0;
    virtual QCoro::Task<bool> ChartSnapshotSystemResult(const QString& chart, int system) = 0;
    virtual QCoro::Task<bool> ChartSnapshotSystemResultByDateRange(
        const QString& chart, int system, const QDate& first, const QDate& last)
        = 0;
    virtual QCoro::Task<bool> ChartTickReplay(const QString& chart, int mode, int days, const QDate& from) = 0;
    // Fails when the host reports no statistic.
    virtual QCoro::Task<bool> ChartGetAllStats(const QString& chart, int system, QVector<TasStatRecord>& stats) = 0;
    // What the host said with the statistics it sent last: why that case can
    // never trade. A host that says nothing of the kind gives none.
    virtual QStringList StatisticsWarnings() const { return {}; }
    virtual QCoro::Task<bool> ChartStartProcessing(const QString& chart) = 0;
    virtual QCoro::Task<bool> ChartStopProcessing(const QString& chart) = 0;
    virtual QCoro::Task<bool> ChartCompleteRecalc(const QString& chart) = 0;
    virtual QCoro::Task<bool> ChartCompleteReload(const QString& chart) = 0;
    virtual QCoro::Task<bool> ChartSyncIndicator(const QString& chart) = 0;
    virtual QCoro::Task<bool> ChartIndicatorCount(const QString& chart, int& count) = 0;
    virtual QCoro::Task<bool> ChartIndicatorName(const QString& chart, int indicator, QString& name) = 0;

    virtual QCoro::Task<bool> AppReady() = 0;
    virtual QCoro::Task<bool> AppOpenWindow(const QString& chart, int kind) = 0;
    virtual QCoro::Task<bool> AppBlockWindow(const QString& chart, int kind) = 0;
    virtual QCoro::Task<bool> AppBlockWindowMessage(
        const QString& chart, int kind, const QString& title, const QString& status, const QString& action)
        = 0;
    // blocked is set false before sending and true exactly when the reply is "1".
    virtual QCoro::Task<bool> AppWindowBlocked(const QString& chart, int kind, bool& blocked) = 0;
    virtual QCoro::Task<bool> AppUnblockWindow(const QString& chart, int kind) = 0;
    // lines is cleared first, also when the session is not open.
    virtual QCoro::Task<bool> AppGetWindow(const QString& chart, int kind, QStringList& lines) = 0;
    // Sends lines as a content stream after a status line that is not
    // "FAILED"; false also when a line could not be written. The lines are
    // taken before the first wait.
    virtual QCoro::Task<bool> AppSyncWindow(const QString& chart, int kind, bool localNode, const QStringList& lines)
        = 0;
    // opened is set false before sending and true on success.
    virtual QCoro::Task<bool> AppOpenCreateWindow(const QString& prefix, const QString& chart, int kind, bool& opened)
        = 0;
    // names is cleared first, also when the session is not open.
    virtual QCoro::Task<bool> AppGetWindowList(int kind, QStringList& names) = 0;
};

// Opens connections: connects and opens the session; a connection whose
// session did not open is still returned (its commands fail). Gives null
// only when the object cannot be created.
class TasHostConnector {
public:
    virtual ~TasHostConnector() = default;
    virtual QCoro::Task<std::unique_ptr<TasHostConnection>> Connect(const QString& address, int port) = 0;
};

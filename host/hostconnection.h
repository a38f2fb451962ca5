#pragma once

#include "host/protocol/protocolcodec.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// One session with a Quorvanta node: every command of the host command
// protocol. Every operation returns false on failure and never throws;
// results come back through reference arguments: lists are cleared on entry,
// flags start false, and other results are written only on success.
// TasQuorvantaTCPCommand is the real implementation; tests substitute
// scripted ones.
class TasHostConnection {
public:
    virtual ~TasHostConnection() = default;

    // Whether the TCP connection is up.
    virtual bool IsConnected() = 0;
    // Whether the host accepted OPEN.
    virtual bool IsSessionOpen() const = 0;

    // busy is true exactly when the reply is "READY"; "FAILED" gives true with
    // busy false; no reply gives false.
    virtual bool ChartBusy(const QString& chart, bool& busy) = 0;
    // Returns true whenever the session is open; exists is true exactly when
    // the reply is "READY".
    virtual bool ChartExists(const QString& chart, bool& exists) = 0;
    // Current values, one text per parameter, each line followed by CR LF; no
    // entries give one empty text.
    virtual bool ChartIndicatorParams(const QString& chart, int indicator, QStringList& values) = 0;
    virtual bool ChartIndicatorParamNames(const QString& chart, int indicator, QStringList& names) = 0;
    virtual bool ChartIndicatorParamTypes(const QString& chart, int indicator, QStringList& types) = 0;
    virtual bool ChartIndicatorParamDefaults(const QString& chart, int indicator, int parameter,
                                             QStringList& defaults) = 0;
    virtual bool ChartSetValue(const QString& chart, const QString& name, int index, const QString& value) = 0;
    virtual bool ChartGetValue(const QString& chart, const QString& name, int index, QString& value) = 0;
    virtual bool ChartIndicatorNameToIndex(const QString& chart, const QString& systemText, int& index) = 0;
    virtual bool ChartSnapshotSystemResult(const QString& chart, int system) = 0;
    virtual bool ChartSnapshotSystemResultByDateRange(const QString& chart, int system, const QDate& first,
                                                      const QDate& last) = 0;
    virtual bool ChartTickReplay(const QString& chart, int mode, int days, const QDate& from) = 0;
    // Fails when the host reports no statistic.
    virtual bool ChartGetAllStats(const QString& chart, int system, QVector<TasStatRecord>& stats) = 0;
    virtual bool ChartStartProcessing(const QString& chart) = 0;
    virtual bool ChartStopProcessing(const QString& chart) = 0;
    virtual bool ChartCompleteRecalc(const QString& chart) = 0;
    virtual bool ChartCompleteReload(const QString& chart) = 0;
    virtual bool ChartSyncIndicator(const QString& chart) = 0;
    virtual bool ChartIndicatorCount(const QString& chart, int& count) = 0;
    virtual bool ChartIndicatorName(const QString& chart, int indicator, QString& name) = 0;

    virtual bool AppReady() = 0;
    virtual bool AppOpenWindow(const QString& chart, int kind) = 0;
    virtual bool AppBlockWindow(const QString& chart, int kind) = 0;
    virtual bool AppBlockWindowMessage(const QString& chart, int kind, const QString& title,
                                       const QString& status, const QString& action) = 0;
    // blocked is set false before sending and true exactly when the reply is "1".
    virtual bool AppWindowBlocked(const QString& chart, int kind, bool& blocked) = 0;
    virtual bool AppUnblockWindow(const QString& chart, int kind) = 0;
    // lines is cleared first, also when the session is not open.
    virtual bool AppGetWindow(const QString& chart, int kind, QStringList& lines) = 0;
    // Sends lines as a content stream after a status line that is not
    // "FAILED"; false also when a line could not be written.
    virtual bool AppSyncWindow(const QString& chart, int kind, bool localNode, const QStringList& lines) = 0;
    // opened is set false before sending and true on success.
    virtual bool AppOpenCreateWindow(const QString& prefix, const QString& chart, int kind, bool& opened) = 0;
    // names is cleared first, also when the session is not open.
    virtual bool AppGetWindowList(int kind, QStringList& names) = 0;
};

// Opens connections. The constructor of a connection connects and opens the
// session; a connection whose session did not open is still returned (its
// commands fail). Returns null only when the object cannot be created.
class TasHostConnector {
public:
    virtual ~TasHostConnector() = default;
    virtual std::unique_ptr<TasHostConnection> Connect(const QString& address, int port) = 0;
};

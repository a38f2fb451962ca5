#pragma once

#include "host/hostconnection.h"

// A node connection on which every command fails and nothing is sent: the
// base of scripted connections that override only what a test needs.
class NullHostConnection : public TasHostConnection {
public:
    bool IsConnected() override { return true; }
    bool IsSessionOpen() const override { return true; }
    bool ChartBusy(const QString&, bool&) override { return false; }
    bool ChartExists(const QString&, bool&) override { return false; }
    bool ChartIndicatorParams(const QString&, int, QStringList&) override { return false; }
    bool ChartIndicatorParamNames(const QString&, int, QStringList&) override { return false; }
    bool ChartIndicatorParamTypes(const QString&, int, QStringList&) override { return false; }
    bool ChartIndicatorParamDefaults(const QString&, int, int, QStringList&) override { return false; }
    bool ChartSetValue(const QString&, const QString&, int, const QString&) override { return false; }
    bool ChartGetValue(const QString&, const QString&, int, QString&) override { return false; }
    bool ChartIndicatorNameToIndex(const QString&, const QString&, int&) override { return false; }
    bool ChartSnapshotSystemResult(const QString&, int) override { return false; }
    bool ChartSnapshotSystemResultByDateRange(const QString&, int, const QDate&, const QDate&) override
    {
        return false;
    }
    bool ChartTickReplay(const QString&, int, int, const QDate&) override { return false; }
    bool ChartGetAllStats(const QString&, int, QVector<TasStatRecord>&) override { return false; }
    bool ChartStartProcessing(const QString&) override { return false; }
    bool ChartStopProcessing(const QString&) override { return false; }
    bool ChartCompleteRecalc(const QString&) override { return false; }
    bool ChartCompleteReload(const QString&) override { return false; }
    bool ChartSyncIndicator(const QString&) override { return false; }
    bool ChartIndicatorCount(const QString&, int&) override { return false; }
    bool ChartIndicatorName(const QString&, int, QString&) override { return false; }
    bool AppReady() override { return false; }
    bool AppOpenWindow(const QString&, int) override { return false; }
    bool AppBlockWindow(const QString&, int) override { return false; }
    bool AppBlockWindowMessage(const QString&, int, const QString&, const QString&, const QString&) override
    {
        return false;
    }
    bool AppWindowBlocked(const QString&, int, bool&) override { return false; }
    bool AppUnblockWindow(const QString&, int) override { return false; }
    bool AppGetWindow(const QString&, int, QStringList& lines) override
    {
        lines.clear();
        return false;
    }
    bool AppSyncWindow(const QString&, int, bool, const QStringList&) override { return false; }
    bool AppOpenCreateWindow(const QString&, const QString&, int, bool&) override { return false; }
    bool AppGetWindowList(int, QStringList& names) override
    {
        names.clear();
        return false;
    }
};

/*
 * A host connection on which every command fails. It reports itself connected with an open
 * session, so code under test gets past its connection checks and then meets a failure on each
 * command. LastStatus says NotSent, because nothing is ever sent. Out-parameters are left as the
 * caller passed them, except the line and name lists, which are cleared. Scripted test connections
 * derive from it and override only the commands a test needs.
 */
#pragma once

#include "host/hostconnection.h"

// A node connection on which every command fails and nothing is sent: the
// base of scripted connections that override only what a test needs.
class NullHostConnection : public TasHostConnection {
public:
    // Connected and session open, so callers go on to issue commands instead of stopping at the
    // connection check.
    bool IsConnected() override { return true; }
    bool IsSessionOpen() const override { return true; }
    TasCommandStatus LastStatus() const override { return TasCommandStatus::NotSent; }
    // The out flag is left unchanged, so the caller's initial value stands after the failure.
    QCoro::Task<bool> ChartBusy(const QString&, bool&) override { co_return false; }
    QCoro::Task<bool> ChartExists(const QString&, bool&) override { co_return false; }
    QCoro::Task<bool> ChartIndicatorParams(const QString&, int, QStringList&) override { co_return false; }
    QCoro::Task<bool> ChartIndicatorParamNames(const QString&, int, QStringList&) override { co_return false; }
    QCoro::Task<bool> ChartIndicatorParamTypes(const QString&, int, QStringList&) override { co_return false; }
    QCoro::Task<bool> ChartIndicatorParamDefaults(const QString&, int, int, QStringList&) override { co_return false; }
    QCoro::Task<bool> ChartSetValue(const QString&, const QString&, int, const QString&) override { co_return false; }
    QCoro::Task<bool> ChartGetValue(const QString&, const QString&, int, QString&) override { co_return false; }
    QCoro::Task<bool> ChartIndicatorNameToIndex(const QString&, const QString&, int&) override { co_return false; }
    QCoro::Task<bool> ChartSnapshotSystemResult(const QString&, int) override { co_return false; }
    QCoro::Task<bool> ChartSnapshotSystemResultByDateRange(const QString&, int, const QDate&, const QDate&) override
    {
        co_return false;
    }
    QCoro::Task<bool> ChartTickReplay(const QString&, int, int, const QDate&) override { co_return false; }
    // The statistics vector is not touched on failure.
    QCoro::Task<bool> ChartGetAllStats(const QString&, int, QVector<TasStatRecord>&) override { co_return false; }
    QCoro::Task<bool> ChartStartProcessing(const QString&) override { co_return false; }
    QCoro::Task<bool> ChartStopProcessing(const QString&) override { co_return false; }
    QCoro::Task<bool> ChartCompleteRecalc(const QString&) override { co_return false; }
    QCoro::Task<bool> ChartCompleteReload(const QString&) override { co_return false; }
    QCoro::Task<bool> ChartSyncIndicator(const QString&) override { co_return false; }
    QCoro::Task<bool> ChartIndicatorCount(const QString&, int&) override { co_return false; }
    QCoro::Task<bool> ChartIndicatorName(const QString&, int, QString&) override { co_return false; }
    QCoro::Task<bool> AppReady() override { co_return false; }
    QCoro::Task<bool> AppOpenWindow(const QString&, int) override { co_return false; }
    QCoro::Task<bool> AppBlockWindow(const QString&, int) override { co_return false; }
    QCoro::Task<bool> AppBlockWindowMessage(const QString&, int, const QString&, const QString&, const QString&) override
    {
        co_return false;
    }
    QCoro::Task<bool> AppWindowBlocked(const QString&, int, bool&) override { co_return false; }
    QCoro::Task<bool> AppUnblockWindow(const QString&, int) override { co_return false; }
    // The lines are cleared so a caller that reads them after the failure sees an empty list and
    // nothing left from an earlier call.
    QCoro::Task<bool> AppGetWindow(const QString&, int, QStringList& lines) override
    {
        lines.clear();
        co_return false;
    }
    QCoro::Task<bool> AppSyncWindow(const QString&, int, bool, const QStringList&) override { co_return false; }
    QCoro::Task<bool> AppOpenCreateWindow(const QString&, const QString&, int, bool&) override { co_return false; }
    // Cleared for the same reason: a failed listing yields no window names.
    QCoro::Task<bool> AppGetWindowList(int, QStringList& names) override
    {
        names.clear();
        co_return false;
    }
};

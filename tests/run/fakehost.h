#pragma once

#include "host/hostconnection.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <memory>

// A node in memory: charts by name with their values, a computation that
// stays busy for a number of polls, statistics made from the values, and a
// record of every command in the form "COMMAND chart arg ...".
class FakeHost {
public:
    QStringList Charts = {QStringLiteral("Chart")};
    QStringList Commands;
    QHash<QString, QString> Values;      // "chart|name|index" -> value
    QStringList SnapshotLines = {QStringLiteral("line 1"), QStringLiteral("line 2")};
    int BusyPolls = 0;                   // polls that report busy after each start
    bool Dead = false;                   // no session, every command fails
    bool StopAnswering = false;          // commands fail once this is set
    bool OpensWindows = true;            // APPOPENWINDOW makes the chart exist
    int Computations = 0;
    // Polls that report busy after the window is unblocked (a reload that
    // takes its time).
    int BusyAfterUnblock = 0;
    QString FirstDate = QStringLiteral("@D20120101");
    QString LastDate = QStringLiteral("@D20120331");

    QString Chart(const QString& name) const { return name; }
    void Record(const QString& line) { Commands.append(line); }
    int m_busyLeft = 0;
};

class FakeConnection final : public TasHostConnection {
public:
    explicit FakeConnection(FakeHost& host) : m_host(host) {}

    bool IsConnected() override { return !m_host.Dead && !m_closed; }
    bool IsSessionOpen() const override { return !m_host.Dead; }
    bool ok() const { return !m_host.Dead && !m_host.StopAnswering && !m_closed; }
    bool simple(const QString& line)
    {
        m_host.Record(line);
        return ok();
    }

    bool ChartBusy(const QString& chart, bool& busy) override
    {
        m_host.Record(QStringLiteral("CHARTBUSY ") + chart);
        if (!ok())
            return false;
        busy = m_host.m_busyLeft > 0;
        if (busy)
            --m_host.m_busyLeft;
        return true;
    }
    bool ChartExists(const QString& chart, bool& exists) override
    {
        m_host.Record(QStringLiteral("CHARTEXISTS ") + chart);
        exists = ok() && m_host.Charts.contains(chart);
        return !m_host.Dead;
    }
    bool ChartIndicatorParams(const QString& chart, int indicator, QStringList& values) override
    {
        m_host.Record(QStringLiteral("CHARTINDICATORPARAMS %1 %2").arg(chart).arg(indicator));
        values = {QStringLiteral("10\r\n"), QStringLiteral("20\r\n")};
        return ok();
    }
    bool ChartIndicatorParamNames(const QString&, int, QStringList&) override { return ok(); }
    bool ChartIndicatorParamTypes(const QString&, int, QStringList&) override { return ok(); }
    bool ChartIndicatorParamDefaults(const QString&, int, int, QStringList&) override { return ok(); }
    bool ChartSetValue(const QString& chart, const QString& name, int index, const QString& value) override
    {
        m_host.Record(QStringLiteral("CHARTSETVALUE %1 %2 %3 %4").arg(chart, name).arg(index).arg(value));
        m_host.Values.insert(chart + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(index), value);
        return ok();
    }
    bool ChartGetValue(const QString& chart, const QString& name, int index, QString& value) override
    {
        m_host.Record(QStringLiteral("CHARTGETVALUE %1 %2 %3").arg(chart, name).arg(index));
        if (name == QLatin1String("SystemFirstDate"))
            value = m_host.FirstDate;
        else if (name == QLatin1String("SystemLastDate"))
            value = m_host.LastDate;
        else
            value = m_host.Values.value(chart + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(index),
                                        QStringLiteral("orig"));
        return ok();
    }
    bool ChartIndicatorNameToIndex(const QString& chart, const QString& system, int& index) override
    {
        m_host.Record(QStringLiteral("CHARTINDICATORNAMETOINDEX %1 %2").arg(chart, system));
        index = 1;
        return ok();
    }
    bool ChartSnapshotSystemResult(const QString& chart, int system) override
    {
        return simple(QStringLiteral("CHARTSNAPSHOTSYSTEMRESULT %1 %2").arg(chart).arg(system));
    }
    bool ChartSnapshotSystemResultByDateRange(const QString& chart, int system, const QDate& first,
                                              const QDate& last) override
    {
        return simple(QStringLiteral("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE %1 %2 %3 %4")
                          .arg(chart)
                          .arg(system)
                          .arg(first.toString(QStringLiteral("yyyyMMdd")), last.toString(QStringLiteral("yyyyMMdd"))));
    }
    bool ChartTickReplay(const QString& chart, int mode, int days, const QDate& from) override
    {
        ++m_host.Computations;
        m_host.m_busyLeft = m_host.BusyPolls;
        return simple(QStringLiteral("CHARTTICKREPLAY %1 %2 %3 %4")
                          .arg(chart)
                          .arg(mode)
                          .arg(days)
                          .arg(from.toString(QStringLiteral("yyyyMMdd"))));
    }
    bool ChartGetAllStats(const QString& chart, int system, QVector<TasStatRecord>& stats) override
    {
        m_host.Record(QStringLiteral("CHARTGETALLSTATS %1 %2").arg(chart).arg(system));
        stats = {TasStatRecord{QStringLiteral("ClosedNetProfit"), double(m_host.Computations), 1, 2, 0}};
        return ok();
    }
    bool ChartStartProcessing(const QString& chart) override
    {
        return simple(QStringLiteral("CHARTSTARTPROCESSING ") + chart);
    }
    bool ChartStopProcessing(const QString& chart) override
    {
        return simple(QStringLiteral("CHARTSTOPPROCESSING ") + chart);
    }
    bool ChartCompleteRecalc(const QString& chart) override
    {
        ++m_host.Computations;
        m_host.m_busyLeft = m_host.BusyPolls;
        return simple(QStringLiteral("CHARTCOMPLETERECALC ") + chart);
    }
    bool ChartCompleteReload(const QString& chart) override
    {
        ++m_host.Computations;
        m_host.m_busyLeft = m_host.BusyPolls;
        return simple(QStringLiteral("CHARTCOMPLETERELOAD ") + chart);
    }
    bool ChartSyncIndicator(const QString& chart) override
    {
        return simple(QStringLiteral("CHARTSYNCINDICATOR ") + chart);
    }
    bool ChartIndicatorCount(const QString&, int& count) override
    {
        count = 2;
        return ok();
    }
    bool ChartIndicatorName(const QString&, int, QString& name) override
    {
        name = QStringLiteral("System");
        return ok();
    }
    bool AppReady() override { return simple(QStringLiteral("APPREADY")); }
    bool AppOpenWindow(const QString& chart, int kind) override
    {
        if (m_host.OpensWindows)
            m_host.Charts.append(chart);
        return simple(QStringLiteral("APPOPENWINDOW %1 %2").arg(chart).arg(kind));
    }
    bool AppBlockWindow(const QString& chart, int kind) override
    {
        return simple(QStringLiteral("APPBLOCKWINDOW %1 %2").arg(chart).arg(kind));
    }
    bool AppBlockWindowMessage(const QString& chart, int kind, const QString& title, const QString& status,
                               const QString& action) override
    {
        Q_UNUSED(status);
        return simple(QStringLiteral("APPBLOCKWINDOWMESSAGE %1 %2 %3 %4").arg(chart).arg(kind).arg(title, action));
    }
    bool AppWindowBlocked(const QString& chart, int kind, bool& blocked) override
    {
        m_host.Record(QStringLiteral("APPWINDOWBLOCKED %1 %2").arg(chart).arg(kind));
        blocked = ok();
        return ok();
    }
    bool AppUnblockWindow(const QString& chart, int kind) override
    {
        m_host.m_busyLeft = m_host.BusyAfterUnblock;
        return simple(QStringLiteral("APPUNBLOCKWINDOW %1 %2").arg(chart).arg(kind));
    }
    bool AppGetWindow(const QString& chart, int kind, QStringList& lines) override
    {
        lines = m_host.SnapshotLines;
        return simple(QStringLiteral("APPGETWINDOW %1 %2").arg(chart).arg(kind));
    }
    bool AppSyncWindow(const QString& chart, int kind, bool local, const QStringList& lines) override
    {
        return simple(QStringLiteral("APPSYNCWINDOW %1 %2 %3 %4")
                          .arg(chart)
                          .arg(kind)
                          .arg(local ? QStringLiteral("Y") : QStringLiteral("N"))
                          .arg(lines.size()));
    }
    bool AppOpenCreateWindow(const QString& prefix, const QString& chart, int kind, bool& opened) override
    {
        opened = ok();
        if (opened)
            m_host.Charts.append(chart);
        return simple(QStringLiteral("APPOPENCREATEWINDOW %1 %2 %3").arg(prefix, chart).arg(kind));
    }
    bool AppGetWindowList(int, QStringList& names) override
    {
        names = m_host.Charts;
        return ok();
    }

    void Close() { m_closed = true; }

private:
    FakeHost& m_host;
    bool m_closed = false;
};

// Connects to fake hosts by "address:port".
class FakeConnector final : public TasHostConnector {
public:
    QMap<QString, FakeHost*> Hosts;
    int Connects = 0;

    std::unique_ptr<TasHostConnection> Connect(const QString& address, int port) override
    {
        ++Connects;
        FakeHost* host = Hosts.value(address + QLatin1Char(':') + QString::number(port));
        static FakeHost nowhere;
        nowhere.Dead = true;
        return std::make_unique<FakeConnection>(host ? *host : nowhere);
    }
};

#pragma once

#include "host/hostconnection.h"
#include "threads/asyncwait.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

// A node in memory: charts by name with their values, a computation that
// stays busy for a number of polls, statistics made from the values, and a
// record of every command in the form "COMMAND chart arg ...".
//
// The statistics tell what was computed: "Profit" is 1000 x the chart's
// IndicatorParam1 parameter 0 plus its parameter 1 (a missing value counts
// -1) as they stood at the last computation, and "Replayed" is 1 when that
// computation was a tick replay.
class FakeHost {
public:
    QStringList Charts = { QStringLiteral("Chart") };
    QStringList Commands;
    QHash<QString, QString> Values; // "chart|name|index" -> value
    QStringList SnapshotLines = { QStringLiteral("line 1"), QStringLiteral("line 2") };
    int BusyPolls = 0; // polls that report busy after each start
    bool Dead = false; // no session, every command fails unsent
    bool StopAnswering = false; // every command goes unanswered
    QSet<QString> Silent; // command words that go unanswered
    QSet<QString> Refuse; // command words answered "FAILED"
    QHash<QString, int> SilentNext; // the next n of a command word go unanswered
    QHash<QString, int> RefuseNext; // the next n of a command word are refused
    QSet<QString> RefusedValues; // values CHARTSETVALUE refuses
    // The form in which the chart keeps a value set (value name, value); may
    // be empty: as sent.
    std::function<QString(const QString&, const QString&)> KeepAs;
    // Real milliseconds an unanswered command takes to fail (the client's
    // reply time-out).
    int SilentDelayMs = 0;
    // Called with every command as it arrives. May be empty.
    std::function<void(const QString&)> OnCommand;
    // Commands under way on this host at once, now and at most.
    int InFlight = 0;
    int MaxInFlight = 0;
    bool OpensWindows = true; // APPOPENWINDOW makes the chart exist
    int Computations = 0;
    // Polls that report busy after the window is unblocked (a reload that
    // takes its time).
    int BusyAfterUnblock = 0;
    QString FirstDate = QStringLiteral("@D20120101");
    QString LastDate = QStringLiteral("@D20120331");
    // Real milliseconds every reply takes (0: the reply is there at once and
    // the exchange does not wait).
    int ReplyDelayMs = 0;
    // Connections made before the last restart are gone.
    int Generation = 0;
    // Why a case can never trade, by the values of IndicatorParam1
    // parameters 0 and 1 at the last computation; sent with its statistics.
    // Empty: the host says nothing of the kind, as most hosts.
    std::function<QStringList(const QString&, const QString&)> NeverTrades;
    QStringList ComputedWarnings;
    // What the last computation computed (see above).
    double ComputedProfit = 0;
    bool ComputedByReplay = false;

    QString Chart(const QString& name) const { return name; }
    void Record(const QString& line)
    {
        Commands.append(line);
        if (OnCommand)
            OnCommand(line);
    }
    // The host process restarted: its connections are gone and its charts
    // hold the values of its workspace again; without its workspace the
    // charts are gone too.
    void Restart(bool keepWorkspace)
    {
        ++Generation;
        m_busyLeft = 0;
        Values.clear();
        if (!keepWorkspace)
            Charts.clear();
    }
    static double ProfitOf(const QString& parameter0, const QString& parameter1)
    {
        auto number = [](const QString& text) { return text.isEmpty() ? -1.0 : text.toDouble(); };
        return 1000.0 * number(parameter0) + number(parameter1);
    }
    void Compute(const QString& chart, bool replay)
    {
        ++Computations;
        m_busyLeft = BusyPolls;
        ComputedProfit = ProfitOf(
            ValueOf(chart, QStringLiteral("IndicatorParam1"), 0), ValueOf(chart, QStringLiteral("IndicatorParam1"), 1));
        ComputedByReplay = replay;
        ComputedWarnings = NeverTrades ? NeverTrades(ValueOf(chart, QStringLiteral("IndicatorParam1"), 0),
                                                     ValueOf(chart, QStringLiteral("IndicatorParam1"), 1))
                                       : QStringList();
    }
    // The value the chart holds for a value name (and index 0 unless told).
    QString ValueOf(const QString& chart, const QString& name, int index = 0) const
    {
        return Values.value(chart + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(index));
    }
    int m_busyLeft = 0;
};

class FakeConnection final : public TasHostConnection {
public:
    explicit FakeConnection(FakeHost& host)
        : m_host(host)
        , m_generation(host.Generation)
    {
    }

    bool IsConnected() override { return !m_host.Dead && !m_closed && m_generation == m_host.Generation; }
    bool IsSessionOpen() const override { return !m_host.Dead; }
    TasCommandStatus LastStatus() const override { return m_status; }
    QStringList StatisticsWarnings() const override { return m_warnings; }

    QCoro::Task<bool> ChartBusy(const QString& chart, bool& busy) override
    {
        busy = false;
        const bool answered = co_await answer("CHARTBUSY", QStringLiteral("CHARTBUSY ") + chart);
        if (!answered)
            co_return m_status == TasCommandStatus::Refused;
        busy = m_host.m_busyLeft > 0;
        if (busy)
            --m_host.m_busyLeft;
        co_return true;
    }
    QCoro::Task<bool> ChartExists(const QString& chart, bool& exists) override
    {
        exists = false;
        const bool answered = co_await answer("CHARTEXISTS", QStringLiteral("CHARTEXISTS ") + chart);
        exists = answered && m_host.Charts.contains(chart);
        co_return m_status != TasCommandStatus::NotSent;
    }
    QCoro::Task<bool> ChartIndicatorParams(const QString& chart, int indicator, QStringList& values) override
    {
        values.clear();
        const bool answered = co_await answer(
            "CHARTINDICATORPARAMS", QStringLiteral("CHARTINDICATORPARAMS %1 %2").arg(chart).arg(indicator));
        if (!answered)
            co_return false;
        // The values the chart holds, 10 and 20 until they are set.
        const QString name = QStringLiteral("IndicatorParam%1").arg(indicator);
        for (int j = 0; j < 2; ++j) {
            const QString set = m_host.ValueOf(chart, name, j);
            values.append((set.isEmpty() ? QString::number(10 * (j + 1)) : set) + QStringLiteral("\r\n"));
        }
        co_return true;
    }
    QCoro::Task<bool> ChartIndicatorParamNames(const QString&, int, QStringList& names) override
    {
        names.clear();
        co_return co_await answer("CHARTINDICATORPARAMNAMES", QString());
    }
    QCoro::Task<bool> ChartIndicatorParamTypes(const QString&, int, QStringList& types) override
    {
        types.clear();
        co_return co_await answer("CHARTINDICATORPARAMTYPES", QString());
    }
    QCoro::Task<bool> ChartIndicatorParamDefaults(const QString&, int, int, QStringList& defaults) override
    {
        defaults.clear();
        co_return co_await answer("CHARTINDICATORPARAMDEFAULTS", QString());
    }
    QCoro::Task<bool> ChartSetValue(const QString& chart, const QString& name, int index, const QString& value) override
    {
        const QString key = chart + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(index);
        const QString line = QStringLiteral("CHARTSETVALUE %1 %2 %3 %4").arg(chart, name).arg(index).arg(value);
        if (m_host.RefusedValues.contains(value))
            ++m_host.RefuseNext[QStringLiteral("CHARTSETVALUE")];
        const bool answered = co_await answer("CHARTSETVALUE", line);
        if (!answered)
            co_return false;
        m_host.Values.insert(key, m_host.KeepAs ? m_host.KeepAs(name, value) : value);
        co_return true;
    }
    QCoro::Task<bool> ChartGetValue(const QString& chart, const QString& name, int index, QString& value) override
    {
        const QString key = chart + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(index);
        const bool answered
            = co_await answer("CHARTGETVALUE", QStringLiteral("CHARTGETVALUE %1 %2 %3").arg(chart, name).arg(index));
        if (!answered)
            co_return false;
        if (name == QLatin1String("SystemFirstDate"))
            value = m_host.FirstDate;
        else if (name == QLatin1String("SystemLastDate"))
            value = m_host.LastDate;
        else
            value = m_host.Values.value(key, QStringLiteral("orig"));
        co_return true;
    }
    QCoro::Task<bool> ChartIndicatorNameToIndex(const QString& chart, const QString& system, int& index) override
    {
        const bool answered = co_await answer(
            "CHARTINDICATORNAMETOINDEX", QStringLiteral("CHARTINDICATORNAMETOINDEX %1 %2").arg(chart, system));
        if (!answered)
            co_return false;
        index = 1;
        co_return true;
    }
    QCoro::Task<bool> ChartSnapshotSystemResult(const QString& chart, int system) override
    {
        co_return co_await answer(
            "CHARTSNAPSHOTSYSTEMRESULT", QStringLiteral("CHARTSNAPSHOTSYSTEMRESULT %1 %2").arg(chart).arg(system));
    }
    QCoro::Task<bool> ChartSnapshotSystemResultByDateRange(
        const QString& chart, int system, const QDate& first, const QDate& last) override
    {
        co_return co_await answer("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE",
            QStringLiteral("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE %1 %2 %3 %4")
                .arg(chart)
                .arg(system)
                .arg(first.toString(QStringLiteral("yyyyMMdd")), last.toString(QStringLiteral("yyyyMMdd"))));
    }
    QCoro::Task<bool> ChartTickReplay(const QString& chart, int mode, int days, const QDate& from) override
    {
        co_return co_await compute("CHARTTICKREPLAY",
            QStringLiteral("CHARTTICKREPLAY %1 %2 %3 %4")
                .arg(chart)
                .arg(mode)
                .arg(days)
                .arg(from.toString(QStringLiteral("yyyyMMdd"))),
            chart, true);
    }
    QCoro::Task<bool> ChartGetAllStats(const QString& chart, int system, QVector<TasStatRecord>& stats) override
    {
        stats.clear();
        m_warnings.clear();
        const bool answered
            = co_await answer("CHARTGETALLSTATS", QStringLiteral("CHARTGETALLSTATS %1 %2").arg(chart).arg(system));
        if (!answered)
            co_return false;
        m_warnings = m_host.ComputedWarnings;
        stats.append(TasStatRecord { QStringLiteral("Profit"), m_host.ComputedProfit, 0, 0, 4 });
        stats.append(TasStatRecord { QStringLiteral("Replayed"), m_host.ComputedByReplay ? 1.0 : 0.0, 0, 0, 4 });
        co_return true;
    }
    QCoro::Task<bool> ChartStartProcessing(const QString& chart) override
    {
        co_return co_await answer("CHARTSTARTPROCESSING", QStringLiteral("CHARTSTARTPROCESSING ") + chart);
    }
    QCoro::Task<bool> ChartStopProcessing(const QString& chart) override
    {
        co_return co_await answer("CHARTSTOPPROCESSING", QStringLiteral("CHARTSTOPPROCESSING ") + chart);
    }
    QCoro::Task<bool> ChartCompleteRecalc(const QString& chart) override
    {
        co_return co_await compute("CHARTCOMPLETERECALC", QStringLiteral("CHARTCOMPLETERECALC ") + chart, chart, false);
    }
    QCoro::Task<bool> ChartCompleteReload(const QString& chart) override
    {
        co_return co_await compute("CHARTCOMPLETERELOAD", QStringLiteral("CHARTCOMPLETERELOAD ") + chart, chart, false);
    }
    QCoro::Task<bool> ChartSyncIndicator(const QString& chart) override
    {
        co_return co_await answer("CHARTSYNCINDICATOR", QStringLiteral("CHARTSYNCINDICATOR ") + chart);
    }
    QCoro::Task<bool> ChartIndicatorCount(const QString&, int& count) override
    {
        const bool answered = co_await answer("CHARTINDICATORCOUNT", QString());
        if (!answered)
            co_return false;
        count = 2;
        co_return true;
    }
    QCoro::Task<bool> ChartIndicatorName(const QString&, int, QString& name) override
    {
        const bool answered = co_await answer("CHARTINDICATORNAME", QString());
        if (!answered)
            co_return false;
        name = QStringLiteral("System");
        co_return true;
    }
    QCoro::Task<bool> AppReady() override { co_return co_await answer("APPREADY", QStringLiteral("APPREADY")); }
    QCoro::Task<bool> AppOpenWindow(const QString& chart, int kind) override
    {
        const bool answered
            = co_await answer("APPOPENWINDOW", QStringLiteral("APPOPENWINDOW %1 %2").arg(chart).arg(kind));
        if (!answered)
            co_return false;
        if (m_host.OpensWindows)
            m_host.Charts.append(chart);
        co_return true;
    }
    QCoro::Task<bool> AppBlockWindow(const QString& chart, int kind) override
    {
        co_return co_await answer("APPBLOCKWINDOW", QStringLiteral("APPBLOCKWINDOW %1 %2").arg(chart).arg(kind));
    }
    QCoro::Task<bool> AppBlockWindowMessage(
        const QString& chart, int kind, const QString& title, const QString&, const QString& action) override
    {
        co_return co_await answer("APPBLOCKWINDOWMESSAGE",
            QStringLiteral("APPBLOCKWINDOWMESSAGE %1 %2 %3 %4").arg(chart).arg(kind).arg(title, action));
    }
    QCoro::Task<bool> AppWindowBlocked(const QString& chart, int kind, bool& blocked) override
    {
        blocked = false;
        const bool answered
            = co_await answer("APPWINDOWBLOCKED", QStringLiteral("APPWINDOWBLOCKED %1 %2").arg(chart).arg(kind));
        if (!answered)
            co_return false;
        blocked = true;
        co_return true;
    }
    QCoro::Task<bool> AppUnblockWindow(const QString& chart, int kind) override
    {
        const bool answered
            = co_await answer("APPUNBLOCKWINDOW", QStringLiteral("APPUNBLOCKWINDOW %1 %2").arg(chart).arg(kind));
        if (!answered)
            co_return false;
        m_host.m_busyLeft = m_host.BusyAfterUnblock;
        co_return true;
    }
    QCoro::Task<bool> AppGetWindow(const QString& chart, int kind, QStringList& lines) override
    {
        lines.clear();
        const bool answered
            = co_await answer("APPGETWINDOW", QStringLiteral("APPGETWINDOW %1 %2").arg(chart).arg(kind));
        if (!answered)
            co_return false;
        lines = m_host.SnapshotLines;
        co_return true;
    }
    QCoro::Task<bool> AppSyncWindow(const QString& chart, int kind, bool local, const QStringList& lines) override
    {
        const QString flag = local ? QStringLiteral("Y") : QStringLiteral("N");
        co_return co_await answer("APPSYNCWINDOW",
            QStringLiteral("APPSYNCWINDOW %1 %2 %3 %4").arg(chart).arg(kind).arg(flag).arg(lines.size()));
    }
    QCoro::Task<bool> AppOpenCreateWindow(const QString& prefix, const QString& chart, int kind, bool& opened) override
    {
        opened = false;
        const bool answered = co_await answer(
            "APPOPENCREATEWINDOW", QStringLiteral("APPOPENCREATEWINDOW %1 %2 %3").arg(prefix, chart).arg(kind));
        if (!answered)
            co_return false;
        opened = true;
        m_host.Charts.append(chart);
        co_return true;
    }
    QCoro::Task<bool> AppGetWindowList(int, QStringList& names) override
    {
        names.clear();
        const bool answered = co_await answer("APPGETWINDOWLIST", QString());
        if (!answered)
            co_return false;
        names = m_host.Charts;
        co_return true;
    }

    void Close() { m_closed = true; }

private:
    // Records line (when it is not empty) and decides how the host answers
    // command; true when it answers with a value.
    QCoro::Task<bool> answer(const char* command, QString line)
    {
        if (!line.isEmpty())
            m_host.Record(line);
        const QString word = QLatin1String(command);
        auto takeOne = [](QHash<QString, int>& next, const QString& key) {
            if (next.value(key) <= 0)
                return false;
            --next[key];
            return true;
        };
        const bool silent = m_host.StopAnswering || m_closed || m_generation != m_host.Generation
            || m_host.Silent.contains(word) || takeOne(m_host.SilentNext, word);
        const bool refused = !silent && (m_host.Refuse.contains(word) || takeOne(m_host.RefuseNext, word));
        const int delay = m_host.Dead ? 0 : silent ? m_host.SilentDelayMs : m_host.ReplyDelayMs;
        ++m_host.InFlight;
        m_host.MaxInFlight = qMax(m_host.MaxInFlight, m_host.InFlight);
        if (delay > 0)
            co_await TasAsync::Sleep(delay);
        --m_host.InFlight;
        if (m_host.Dead)
            m_status = TasCommandStatus::NotSent;
        else if (silent)
            m_status = TasCommandStatus::NoReply;
        else if (refused)
            m_status = TasCommandStatus::Refused;
        else
            m_status = TasCommandStatus::Replied;
        co_return m_status == TasCommandStatus::Replied;
    }
    // A computation command: the chart computes (and stays busy) when the host
    // takes it.
    QCoro::Task<bool> compute(const char* command, QString line, QString chart, bool replay)
    {
        const bool answered = co_await answer(command, line);
        if (!answered)
            co_return false;
        m_host.Compute(chart, replay);
        co_return true;
    }

    FakeHost& m_host;
    int m_generation = 0;
    bool m_closed = false;
    TasCommandStatus m_status = TasCommandStatus::Replied;
    QStringList m_warnings;
};

// Connects to fake hosts by "address:port".
class FakeConnector final : public TasHostConnector {
public:
    QMap<QString, FakeHost*> Hosts;
    int Connects = 0;

    QCoro::Task<std::unique_ptr<TasHostConnection>> Connect(const QString& address, int port) override
    {
        ++Connects;
        FakeHost* host = Hosts.value(address + QLatin1Char(':') + QString::number(port));
        static FakeHost nowhere;
        nowhere.Dead = true;
        co_return std::unique_ptr<TasHostConnection>(std::make_unique<FakeConnection>(host ? *host : nowhere));
    }
};

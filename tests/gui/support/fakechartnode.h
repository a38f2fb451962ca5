/*
 * An in-memory node for the chart dialogs. FakeChartNode holds what the node knows and records,
 * and every FakeChartConnection made by FakeChartConnector reads and changes that same node. Each
 * answered command goes through request(), which logs the line, counts answers and decides, from
 * Running and BreakAfter, whether the connection still replies. A chart listed in Openable appears
 * only after an APPOPENWINDOW on the same connection followed by enough CHARTEXISTS polls.
 * Commands not overridden here fail as NullHostConnection makes them. FakeClock moves only when
 * Wait is awaited, so polling loops end at once without real time passing.
 */
#pragma once

#include "tests/gui/support/nullhostconnection.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

// The local node as the chart dialogs see it, in memory: whether it answers,
// its chart windows with their indicators, charts that open some polls after
// they are asked for, and a record of every request ("COMMAND arg ...").
struct FakeChartNode {
    // NameFails makes CHARTINDICATORNAME fail for this indicator while the others answer.
    struct Indicator {
        QString Name;
        bool IsSystem = false;
        bool NameFails = false;
    };

    // With Running false no command is answered and the session is reported closed.
    bool Running = true;
    QStringList Charts;
    // Indicators of each chart, in the order their indices count.
    QHash<QString, QList<Indicator>> Indicators;
    // Charts that APPOPENWINDOW opens, and after how many CHARTEXISTS polls.
    QHash<QString, int> Openable;
    // The connection breaks once this many requests have been answered
    // (-1: never).
    int BreakAfter = -1;
    // Every request line is kept here, including those that got no answer.
    QStringList Requests;
    // Each Connect adds "address:port" here.
    QStringList Connections;
    // Only answered requests are counted, and BreakAfter is compared with this count.
    int Answered = 0;

    // Example: with BreakAfter = 2 the first two requests are answered (Answered 0 and 1), and
    // from the third on every request fails.
    bool Answers() const { return Running && (BreakAfter < 0 || Answered < BreakAfter); }
};

class FakeChartConnection final : public NullHostConnection {
public:
    explicit FakeChartConnection(FakeChartNode& node) : m_node(node) {}

    // Connected only while the node still answers, so a broken connection shows as lost.
    bool IsConnected() override { return m_node.Answers(); }
    bool IsSessionOpen() const override { return m_node.Running; }
    TasCommandStatus LastStatus() const override { return m_status; }

    QCoro::Task<bool> AppReady() override { co_return request(QStringLiteral("APPREADY")); }
    // The list is cleared first, so a failed request leaves it empty.
    QCoro::Task<bool> AppGetWindowList(int kind, QStringList& names) override
    {
        names.clear();
        if (!request(QStringLiteral("APPGETWINDOWLIST %1").arg(kind)))
            co_return false;
        names = m_node.Charts;
        co_return true;
    }
    QCoro::Task<bool> ChartExists(const QString& chart, bool& exists) override
    {
        exists = false;
        if (!request(QStringLiteral("CHARTEXISTS ") + chart))
            co_return false;
        // Example: Openable["C"] = 2. APPOPENWINDOW copies 2 into m_opening, the first poll counts
        // down to 1 and still says no, the second counts to 0, adds C to Charts and says yes.
        // Without APPOPENWINDOW on this connection the chart never appears.
        if (m_node.Openable.contains(chart) && m_opening.contains(chart) && --m_opening[chart] <= 0) {
            m_node.Charts.append(chart);
            m_node.Openable.remove(chart);
        }
        exists = m_node.Charts.contains(chart);
        co_return true;
    }
    QCoro::Task<bool> AppOpenWindow(const QString& chart, int kind) override
    {
        if (!request(QStringLiteral("APPOPENWINDOW %1 %2").arg(chart).arg(kind)))
            co_return false;
        if (m_node.Openable.contains(chart))
            m_opening.insert(chart, m_node.Openable.value(chart));
        co_return true;
    }
    QCoro::Task<bool> ChartIndicatorCount(const QString& chart, int& count) override
    {
        // A chart that is not open fails the command, yet the request still counts as answered.
        if (!request(QStringLiteral("CHARTINDICATORCOUNT ") + chart) || !m_node.Charts.contains(chart))
            co_return false;
        count = int(m_node.Indicators.value(chart).size());
        co_return true;
    }
    QCoro::Task<bool> ChartIndicatorName(const QString& chart, int indicator, QString& name) override
    {
        if (!request(QStringLiteral("CHARTINDICATORNAME %1 %2").arg(chart).arg(indicator)))
            co_return false;
        const FakeChartNode::Indicator* found = find(chart, indicator);
        if (!found || found->NameFails)
            co_return false;
        name = found->Name;
        co_return true;
    }
    // The index names the indicator by position; only "IndicatorIsSystem" is answered, with "1" or
    // "0".
    QCoro::Task<bool> ChartGetValue(const QString& chart, const QString& name, int index, QString& value) override
    {
        if (!request(QStringLiteral("CHARTGETVALUE %1 %2 %3").arg(chart, name).arg(index)))
            co_return false;
        const FakeChartNode::Indicator* found = find(chart, index);
        if (!found || name != QLatin1String("IndicatorIsSystem"))
            co_return false;
        value = found->IsSystem ? QStringLiteral("1") : QStringLiteral("0");
        co_return true;
    }

private:
    // The line is logged before the check, so failed requests are recorded too. Only answered ones
    // raise Answered, and the status reads NoReply once the node has stopped answering.
    bool request(const QString& line)
    {
        m_node.Requests.append(line);
        m_status = m_node.Answers() ? TasCommandStatus::Replied : TasCommandStatus::NoReply;
        if (!m_node.Answers())
            return false;
        ++m_node.Answered;
        return true;
    }
    const FakeChartNode::Indicator* find(const QString& chart, int index) const
    {
        const auto it = m_node.Indicators.constFind(chart);
        // Unknown charts and indices outside the chart's list give null, which the callers turn
        // into a failed command.
        if (it == m_node.Indicators.constEnd() || index < 0 || index >= it->size())
            return nullptr;
        return &it->at(index);
    }

    FakeChartNode& m_node;
    // Countdowns of charts this connection asked to open; a new connection starts without them.
    QHash<QString, int> m_opening;
    TasCommandStatus m_status = TasCommandStatus::Replied;
};

class FakeChartConnector final : public TasHostConnector {
public:
    explicit FakeChartConnector(FakeChartNode& node) : m_node(node) {}
    // Never fails: each call records the address and returns a fresh connection to the same node.
    QCoro::Task<std::unique_ptr<TasHostConnection>> Connect(const QString& address, int port) override
    {
        m_node.Connections.append(address + QLatin1Char(':') + QString::number(port));
        co_return std::unique_ptr<TasHostConnection>(std::make_unique<FakeChartConnection>(m_node));
    }

private:
    FakeChartNode& m_node;
};

// A clock that only moves when waited on.
struct FakeClock {
    quint64 Now = 0;
    int Waits = 0;
    // The returned functions capture this, so the clock must outlive whatever holds them.
    std::function<quint64()> TickCount()
    {
        return [this] { return Now; };
    }
    std::function<QCoro::Task<>(int)> Wait()
    {
        return [this](int ms) { return wait(ms); };
    }
    // Moves Now by ms and counts the wait without suspending.
    QCoro::Task<> wait(int ms)
    {
        Now += quint64(ms);
        ++Waits;
        co_return;
    }
};

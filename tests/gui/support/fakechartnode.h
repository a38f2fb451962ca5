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
    struct Indicator {
        QString Name;
        bool IsSystem = false;
        bool NameFails = false;
    };

    bool Running = true;
    QStringList Charts;
    QHash<QString, QList<Indicator>> Indicators;
    // Charts that APPOPENWINDOW opens, and after how many CHARTEXISTS polls.
    QHash<QString, int> Openable;
    // The connection breaks once this many requests have been answered
    // (-1: never).
    int BreakAfter = -1;
    QStringList Requests;
    QStringList Connections;
    int Answered = 0;

    bool Answers() const { return Running && (BreakAfter < 0 || Answered < BreakAfter); }
};

class FakeChartConnection final : public NullHostConnection {
public:
    explicit FakeChartConnection(FakeChartNode& node) : m_node(node) {}

    bool IsConnected() override { return m_node.Answers(); }
    bool IsSessionOpen() const override { return m_node.Running; }

    bool AppReady() override { return request(QStringLiteral("APPREADY")); }
    bool AppGetWindowList(int kind, QStringList& names) override
    {
        names.clear();
        if (!request(QStringLiteral("APPGETWINDOWLIST %1").arg(kind)))
            return false;
        names = m_node.Charts;
        return true;
    }
    bool ChartExists(const QString& chart, bool& exists) override
    {
        exists = false;
        if (!request(QStringLiteral("CHARTEXISTS ") + chart))
            return false;
        if (m_node.Openable.contains(chart) && m_opening.contains(chart) && --m_opening[chart] <= 0) {
            m_node.Charts.append(chart);
            m_node.Openable.remove(chart);
        }
        exists = m_node.Charts.contains(chart);
        return true;
    }
    bool AppOpenWindow(const QString& chart, int kind) override
    {
        if (!request(QStringLiteral("APPOPENWINDOW %1 %2").arg(chart).arg(kind)))
            return false;
        if (m_node.Openable.contains(chart))
            m_opening.insert(chart, m_node.Openable.value(chart));
        return true;
    }
    bool ChartIndicatorCount(const QString& chart, int& count) override
    {
        if (!request(QStringLiteral("CHARTINDICATORCOUNT ") + chart) || !m_node.Charts.contains(chart))
            return false;
        count = int(m_node.Indicators.value(chart).size());
        return true;
    }
    bool ChartIndicatorName(const QString& chart, int indicator, QString& name) override
    {
        if (!request(QStringLiteral("CHARTINDICATORNAME %1 %2").arg(chart).arg(indicator)))
            return false;
        const FakeChartNode::Indicator* found = find(chart, indicator);
        if (!found || found->NameFails)
            return false;
        name = found->Name;
        return true;
    }
    bool ChartGetValue(const QString& chart, const QString& name, int index, QString& value) override
    {
        if (!request(QStringLiteral("CHARTGETVALUE %1 %2 %3").arg(chart, name).arg(index)))
            return false;
        const FakeChartNode::Indicator* found = find(chart, index);
        if (!found || name != QLatin1String("IndicatorIsSystem"))
            return false;
        value = found->IsSystem ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }

private:
    bool request(const QString& line)
    {
        m_node.Requests.append(line);
        if (!m_node.Answers())
            return false;
        ++m_node.Answered;
        return true;
    }
    const FakeChartNode::Indicator* find(const QString& chart, int index) const
    {
        const auto it = m_node.Indicators.constFind(chart);
        if (it == m_node.Indicators.constEnd() || index < 0 || index >= it->size())
            return nullptr;
        return &it->at(index);
    }

    FakeChartNode& m_node;
    QHash<QString, int> m_opening;
};

class FakeChartConnector final : public TasHostConnector {
public:
    explicit FakeChartConnector(FakeChartNode& node) : m_node(node) {}
    std::unique_ptr<TasHostConnection> Connect(const QString& address, int port) override
    {
        m_node.Connections.append(address + QLatin1Char(':') + QString::number(port));
        return std::make_unique<FakeChartConnection>(m_node);
    }

private:
    FakeChartNode& m_node;
};

// A clock that only moves when waited on.
struct FakeClock {
    quint64 Now = 0;
    int Waits = 0;
    std::function<quint64()> TickCount()
    {
        return [this] { return Now; };
    }
    std::function<void(int)> Wait()
    {
        return [this](int ms) {
            Now += quint64(ms);
            ++Waits;
        };
    }
};

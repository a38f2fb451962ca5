#pragma once

#include "engine/datetime.h"
#include "engine/optimizationsetupitem.h"

#include <QVector>

// Search strategies (Strategy).
enum TasStrategy : int { stBruteForce = 0, stMonteCarlo = 1, stHybrid = 2, stSmartSearch = 3 };

// Everything a run needs to know: the reference chart and system, the
// strategy and its sizes, the run options and the ordered rules. Captured
// from the front end when a run starts and when the project is saved; the
// engine works only on this snapshot during a run.
class TOptimizationSetupObject final {
public:
    TOptimizationSetupObject();

    QString Chart;
    QString System;
    int WalkForward = 0;        // 0 none, 1 last N days, 2 from a date
    TDateTime WFWFStart = 0;
    int WFWFLastN = 100;
    int Strategy = stBruteForce;
    qint64 MCSize = 100;
    double SmartCoverage = 5.0;
    int SmartDepth = 5;
    QString SmartStrategy;
    int SmartNeighbour = 2;
    int SmartPicks = 2;
    qint64 HybridSize = 100;
    bool ClearToStart = true;
    bool KeepDef = true;
    bool SyncChart = true;
    bool UpdateChart = true;
    bool SyncIndicator = true;
    int TimeRangeMode = 0;      // 0 the chart's own settings, 1 a date range
    TDateTime TimeRangeFrom = 0;
    TDateTime TimeRangeTo = 0;
    int TimeRangeLead = 5;
    int TickPreciseStyle = 0;   // 0 none, 1 all data, 2 last N days, 3 from a date
    int TickPreciseLastNDays = 5;
    int TickPreciseFromDate = 0; // whole day number; today when created
    bool InternalMode = false;

    int ItemCount() const { return int(m_items.size()); }
    // The rule at index (from 0), or null when out of range.
    TOptimizationSetupItem* Item(int index);
    const TOptimizationSetupItem* Item(int index) const;
    void AddItem(const TOptimizationSetupItem& item) { m_items.append(item); }
    void ClearItems() { m_items.clear(); }
    const QVector<TOptimizationSetupItem>& Items() const { return m_items; }

    // Same number of rules and the same signature at every position.
    bool IsCompatibleWith(const TOptimizationSetupObject& other) const;

    // Keys under a prefix, in storage order. The time range (mode, dates,
    // lead days) is stored as well, under TimeRange* keys, so a project keeps
    // its date range.
    void WriteKeys(TasKeyValueList& list, const QString& prefix) const;
    // Appends the stored rules to this (newly created) setup; missing or
    // malformed keys take their defaults. Never fails.
    void ReadKeys(const TasKeyValueReader& list, const QString& prefix);
    // Whether a setup stored under prefix is whole: the numbers every writer
    // stores are there, ItemCount does not count more rules than the list
    // holds, and every rule has a known class, value kind and operation.
    // Returns false and sets *error naming the key otherwise.
    static bool CheckKeys(const TasKeyValueReader& list, const QString& prefix, QString* error = nullptr);

    friend bool operator==(const TOptimizationSetupObject&, const TOptimizationSetupObject&) = default;

private:
    QVector<TOptimizationSetupItem> m_items;
};

#pragma once

#include "node/bartype.h"
#include "node/systemsettings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <array>

namespace QuorvantaNode {

// One data series of a chart. The first series (index 0) is the one the
// systems trade; the superposition is kept and reported but changes nothing.
struct TasDataSeries {
    QString Symbol;
    TasBarType BarType;
    QString SuperPosition = QStringLiteral("None");

    friend bool operator==(const TasDataSeries&, const TasDataSeries&) = default;
};

// How much data a chart loads and which days it shows.
struct TasChartSettings {
    static constexpr int CustomizedCount = 11; // time frame entries 0..10

    int DaysToLoad = 0; // 0 loads everything
    bool CalendarDays = false; // DaysToLoad counts calendar days, not bars
    QDate LastDate; // invalid: up to the end of the data
    QString PredefinedTimeFrame = QStringLiteral("Default");
    // Customized time frame: 0 time/bar driven, 1 from time, 2 to time (kept
    // only: daily bars have no time of day), 3 holidays, 4..10 Sunday to
    // Saturday switched on.
    bool TimeDriven = false;
    QTime FromTime;
    QTime ToTime;
    QVector<QDate> Holidays; // sorted, no duplicates
    std::array<bool, 7> Weekdays = { true, true, true, true, true, true, true }; // Sunday first

    friend bool operator==(const TasChartSettings&, const TasChartSettings&) = default;
};

// One indicator of a chart: its kind (TasIndicatorCatalog), the name shown
// to the user, its parameter values in stored form, and for trading systems
// their settings and trading period.
struct TasIndicatorState {
    QString Kind;
    QString Name;
    QStringList Values;
    TasSystemSettings System;
    QDate SystemStart; // invalid: from the first bar
    QDate SystemEnd; // invalid: to the last bar

    friend bool operator==(const TasIndicatorState&, const TasIndicatorState&) = default;
};

// Everything that defines a chart window, as APPGETWINDOW describes it.
struct TasChartDefinition {
    QVector<TasDataSeries> Series;
    TasChartSettings Settings;
    QVector<TasIndicatorState> Indicators;

    // Whether indicator index exists and is a trading system.
    bool IsSystem(int index) const;
    // An indicator of a catalog kind with default values; false for an
    // unknown kind.
    static bool MakeIndicator(const QString& kind, TasIndicatorState& out);

    friend bool operator==(const TasChartDefinition&, const TasChartDefinition&) = default;
};

} // namespace QuorvantaNode

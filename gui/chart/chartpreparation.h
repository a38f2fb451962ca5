#pragma once

#include "run/chartsnapshot.h"

#include <QCoroTask>
#include <QString>

// The first half of the Setup tab's "..." button: before the selector opens
// on the chart the user typed, the local node must answer, and a chart that
// is not open yet may be opened there (the user is asked). All of it runs
// on one connection, closed before the selector shows.
class TasChartPreparation final {
public:
    static constexpr int OpenPollMs = 500;
    static constexpr int OpenLimitMs = 5000;

    enum class Outcome {
        // Go on to the selector with the (trimmed) chart and system.
        Select,
        // The user cancelled, or the user was told what failed.
        Stop,
    };

    struct Result {
        Outcome Next = Outcome::Stop;
        QString Chart;
        QString System;
    };

    // access.Connector and access.Dialog must be there when Prepare begins
    // (the dialog to its end); Wait and TickCount pace the wait for a chart
    // being opened.
    explicit TasChartPreparation(const TasLocalNodeAccess& access);

    // Trims chart and system. An empty chart clears both and asks the host
    // nothing. Otherwise the node must answer APPREADY ("Quorvanta not
    // accessible"); a chart that does not exist may be opened (asked with
    // Yes, No, Cancel) and is then waited for up to OpenLimitMs ("Chart not
    // opened"). A coroutine that keeps what it needs in its own frame: the
    // object may go before it ends.
    QCoro::Task<Result> Prepare(QString chart, QString system) const;

    TasLocalNodeAccess m_access;
};

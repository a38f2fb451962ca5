#pragma once

#include "host/quorvantaconnector.h"
#include "run/chartsnapshot.h"
#include "run/optimizersession.h"
#include "tests/e2e/processes.h"
#include "tests/support/testsupport.h"
#include "threads/asyncwait.h"
#include "ui/scriptedmessagedialog.h"

#include <algorithm>

// A quorvanta-node on 127.0.0.1 with the charts of the selector's workspace
// that never answers one command, and what the chart and node dialogs need
// to reach it: that command's reply times out after replyMs.
struct SilentNode {
    SilentNode(const QString& command, int replyMs)
        : Node({QStringLiteral("--workspace"), pmtest::sourceDir() + QStringLiteral("/tests/gui/chart/selector.workspace"),
                QStringLiteral("--fault-silent"), command})
        , Connector(TasHostTimeouts{200, replyMs, 2000})
    {
        Access.Connector = &Connector;
        Access.TcpPort = [this] { return Node.Port(); };
        Access.Wait = [](int ms) { return TasAsync::Sleep(std::min(ms, 50)); };
        Access.TickCount = &TasOptimizerSession::TickCount;
        Access.Dialog = &Dialog;
    }
    SilentNode(const SilentNode&) = delete;
    SilentNode& operator=(const SilentNode&) = delete;

    e2e::NodeProcess Node;
    TasQuorvantaConnector Connector;
    TasScriptedMessageDialog Dialog;
    TasLocalNodeAccess Access;
};

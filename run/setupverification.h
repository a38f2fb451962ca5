#pragma once

#include "engine/optimizationsetupobject.h"
#include "engine/valueforms.h"

#include <functional>

class TasHostConnector;
class TasMessageDialog;

// How the verification reaches the local node and the user.
struct TasVerificationServices {
    TasHostConnector* Connector = nullptr;
    int TcpPort = 9123;
    TasMessageDialog* Dialog = nullptr;
    // Waits the given milliseconds while the front end processes its events.
    std::function<void(int)> Wait;
    std::function<quint64()> TickCount;
    TasValueFormat Format{QLocale::system()};
};

// The checks before a run starts: a chart name, a local node that answers,
// the chart open there (offering to open it), and a value for every enabled
// rule. Shows at most one message and returns whether the run may start.
bool VerifySetupBeforeStart(const TOptimizationSetupObject& setup, const TasVerificationServices& services);

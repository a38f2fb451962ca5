#pragma once

#include "engine/optimizationsetupobject.h"
#include "engine/valueforms.h"
#include "host/discovery/networksettings.h"

#include <QCoroTask>

#include <functional>

class TasHostConnector;
class TasMessageDialog;
class TasRunResults;

// How the verification reaches the local node and the user.
struct TasVerificationServices {
    TasHostConnector* Connector = nullptr;
    int TcpPort = TasNetworkSettings::DefaultTcpPort;
    TasMessageDialog* Dialog = nullptr;
    // Pauses for the given milliseconds; the event loop goes on.
    std::function<QCoro::Task<>(int)> Wait;
    std::function<quint64()> TickCount;
    // True once the start was called off (an interrupt): the verification
    // ends with false at its next step, asking nothing more. May be empty.
    std::function<bool()> Cancelled;
    TasValueFormat Format{QLocale::system()};
    // The folder of the Smart Search strategy files, and the results table
    // a strategy is compiled against (may be null).
    QString StrategyDirectory;
    TasRunResults* Results = nullptr;
};

// Whether the Smart Search strategy that setup names can rank the results:
// its file (in folder) exists, reads, and holds one Select statement that
// compiles against results (when given and open). The default strategy of
// an empty name always can. False with *error naming the file otherwise.
bool CheckSmartStrategy(const TOptimizationSetupObject& setup, const QString& folder, TasRunResults* results,
                        QString* error);

// The checks before a run starts: the setup's values (TasSetupCheck), a chart name, a Smart Search strategy
// that can rank (CheckSmartStrategy), a local node that answers,
// the chart open there (offering to open it), and a value for every enabled
// rule. Shows at most one message and gives whether the run may start. A
// coroutine on the main thread: the event loop goes on while the local node
// is asked; the connector and the dialog must live until it has finished.
QCoro::Task<bool> VerifySetupBeforeStart(TOptimizationSetupObject setup, TasVerificationServices services);

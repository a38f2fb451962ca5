#pragma once

#include "cli/consolemessagedialog.h"
#include "run/optimizersession.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <memory>

namespace CliCommands {

// Standard output of the command line front end.
QTextStream& Out();
// Writes "paramora-cli: message" to stderr and returns code.
int Fail(const QString& message, int code);

// Returned by the steps of a command when the command goes on.
inline constexpr int Continue = -1;

// How long a session's run waits for its nodes: the program's defaults,
// shortened by tests and by users of fast local farms.
struct TasSessionTimings {
    int FailureWindowMs = 60000;
    int ReplyTimeoutMs = 5000;
    int ReplayWaitMs = 60000;
};

// The parts every command shares: its options, the parsed arguments, the
// message dialog, the session and the project file.
class TasCommandContext final {
public:
    TasCommandContext();

    QCommandLineParser Parser;
    // The project file, absolute.
    QString Path;
    std::unique_ptr<TasConsoleMessageDialog> Dialog;
    std::unique_ptr<TasOptimizerSession> Session;

    // Parses the arguments. Returns Continue, or the exit code when help was
    // shown or the usage is wrong.
    int Parse(const QStringList& arguments, const QString& description, bool projectMustExist);

    // Makes the session (and with it the data directory). localName: this
    // computer's name as the nodes know it (empty: the host name).
    void MakeSession(const QString& localName = QString(), const TasSessionTimings& timings = {});

    // Opens the project (making the session first when there is none).
    // Returns Continue, or the exit code after telling why it cannot be
    // opened.
    int Open(TasOptimizerProject::DamagedResults damaged = TasOptimizerProject::DamagedResults::Refuse);
    // Opens the project for reading only (TasOptimizerProject::
    // OpenProjectReadOnly): beside the window or a run, without a lock or a
    // question. Returns as Open.
    int OpenForReading();

private:
    QCommandLineOption m_dataDir;
    QCommandLineOption m_yes;
    QCommandLineOption m_no;
};

} // namespace CliCommands

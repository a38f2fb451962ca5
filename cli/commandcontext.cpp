/*
 * Holds what every command shares: a stdout stream, a one-line stderr error helper, and a context
 * that parses the common options, builds the session and opens the project. A command calls Parse
 * first, then Open or OpenForReading, which make a default session when MakeSession was not called
 * before. Each step returns Continue (-1) while the command should go on, or else the exit code to
 * end with.
 */
#include "cli/commandcontext.h"

#include "cli/clicommands.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace CliCommands {

QTextStream& Out()
{
    // One static stream serves the whole process, so output from successive calls keeps its order
    // on stdout.
    static QTextStream stream(stdout);
    return stream;
}

int Fail(const QString& message, int code)
{
    QTextStream err(stderr);
    err << "paramora-cli: " << message << Qt::endl;
    return code;
}

TasCommandContext::TasCommandContext()
    : m_dataDir(QStringLiteral("data-dir"), QStringLiteral("Data directory (config/, temp/, Optimizer Project/ ...)."),
                QStringLiteral("DIR"))
    , m_yes(QStringLiteral("yes"), QStringLiteral("Answer every question with Yes (or OK)."))
    , m_no(QStringLiteral("no"), QStringLiteral("Answer every question with No (or Cancel)."))
{
    // Registered before any command adds its own options, so every command accepts --data-dir,
    // --yes and --no.
    Parser.addOptions({m_dataDir, m_yes, m_no});
}

int TasCommandContext::Parse(const QStringList& arguments, const QString& description, bool projectMustExist)
{
    Parser.setApplicationDescription(description);
    // The help option is added here, after the caller's options, so the help text lists them all.
    Parser.addHelpOption();
    if (!Parser.parse(arguments))
        return Fail(Parser.errorText(), Usage);
    if (Parser.isSet(QStringLiteral("help"))) {
        Out() << Parser.helpText();
        return Ok;
    }
    const QStringList positional = Parser.positionalArguments();
    if (positional.isEmpty())
        return Fail(QStringLiteral("missing the project file (PROJECT.opj)"), Usage);
    // A relative path is resolved against the current directory; only the first positional
    // argument is used.
    Path = QFileInfo(positional.first()).absoluteFilePath();
    if (projectMustExist && !QFileInfo(Path).isFile())
        return Fail(QStringLiteral("no project file %1").arg(positional.first()), Usage);
    return Continue;
}

void TasCommandContext::MakeSession(const QString& localName, const TasSessionTimings& timings)
{
    // When both --yes and --no are given, --yes wins.
    const TasConsoleMessageDialog::Policy policy = Parser.isSet(m_yes) ? TasConsoleMessageDialog::Policy::Yes
        : Parser.isSet(m_no)                                            ? TasConsoleMessageDialog::Policy::No
                                                                        : TasConsoleMessageDialog::Policy::Ask;
    // The session takes the dialog by reference; Dialog is declared before Session, so the session
    // is destroyed first.
    Dialog = std::make_unique<TasConsoleMessageDialog>(policy);
    TasOptimizerSession::Options options;
    options.Arguments = {QCoreApplication::applicationFilePath()};
    if (Parser.isSet(m_dataDir))
        options.Arguments << QStringLiteral("-DL") << Parser.value(m_dataDir);
    options.Format = TasValueFormat(QLocale::system());
    options.FailureWindowMs = timings.FailureWindowMs;
    // A reply is read in slices of a fifth of its time-out, as with the
    // default 1000 of 5000 ms.
    options.HostTimeouts.ReplySliceMs = std::clamp(timings.ReplyTimeoutMs / 5, 1, 1000);
    options.HostTimeouts.ReplyTotalMs = timings.ReplyTimeoutMs;
    options.HostTimeouts.ConnectMs = timings.ReplyTimeoutMs;
    options.ReplayWaitLimitMs = timings.ReplayWaitMs;
    if (!localName.isEmpty())
        options.LocalComputerName = [localName] { return localName; };
    Session = std::make_unique<TasOptimizerSession>(options, *Dialog);
    // A network settings error is only reported: the session is kept and the command goes on.
    if (!Session->NetworkSettingsError().isEmpty())
        QTextStream(stderr) << "paramora-cli: " << Session->NetworkSettingsError() << Qt::endl;
}

int TasCommandContext::Open(TasOptimizerProject::DamagedResults damaged)
{
    if (!Session)
        MakeSession();
    QString error;
    if (Session->OpenProject(Path, &error, damaged))
        return Continue;
    if (error.isEmpty())
        error = QStringLiteral("cannot open the project %1").arg(Path);
    // For damaged results the message names the run option that sets them aside.
    if (Session->LastOpenResult() == TasOptimizerProject::OpenResult::ResultsDamaged)
        error += QStringLiteral(".\nTo keep it aside and start new results: paramora-cli run %1 --fresh-results")
                     .arg(Path);
    return Fail(error, Failed);
}

int TasCommandContext::OpenForReading()
{
    if (!Session)
        MakeSession();
    QString error;
    if (Session->OpenProjectReadOnly(Path, &error))
        return Continue;
    if (error.isEmpty())
        error = QStringLiteral("cannot open the project %1").arg(Path);
    return Fail(error, Failed);
}

} // namespace CliCommands

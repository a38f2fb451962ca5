#pragma once

#include <QStringList>

// The headless front end: `paramora-cli COMMAND PROJECT.opj [options]`.
// Each command returns the process exit code; errors are one line on stderr.
namespace CliCommands {

// Exit codes.
inline constexpr int Ok = 0;
inline constexpr int Failed = 1;
inline constexpr int Usage = 2;
inline constexpr int Suspended = 3;    // stopped by a signal; the run resumes with `run`
inline constexpr int NoNodeWorks = 4;  // every node failed; the run resumes with `run`

// Dispatches arguments[1] to its command.
int Run(const QStringList& arguments);
QString Help();

// The commands; arguments without the command word.
int InitCommand(const QStringList& arguments);
int ShowCommand(const QStringList& arguments);
int RunCommand(const QStringList& arguments);
int QueryCommand(const QStringList& arguments);
int AnalyzeCommand(const QStringList& arguments);

} // namespace CliCommands

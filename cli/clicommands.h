#pragma once

#include <QStringList>

// The headless front end: `paramora-cli COMMAND PROJECT.opj [options]`.
// Returns the process exit code; errors are one line on stderr.
namespace CliCommands {

// Exit codes.
inline constexpr int Ok = 0;
inline constexpr int Failed = 1;
inline constexpr int Usage = 2;
inline constexpr int Suspended = 3;    // stopped by a signal; the run resumes with `run`
inline constexpr int NoNodeWorks = 4;  // every node failed; the run resumes with `run`

int Run(const QStringList& arguments);
QString Help();

} // namespace CliCommands

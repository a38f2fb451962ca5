#pragma once

#include <QString>

namespace QuorvantaNode {

// The --verbose log on stderr: requests, replies and what charts do. Off
// until switched on; safe to write from any thread.
class TasNodeLog final {
public:
    static void SetVerbose(bool on);
    static bool Verbose();
    // Writes one line when verbose.
    static void Write(const QString& line);
    // Writes one line always (start-up messages, fatal errors).
    static void Error(const QString& line);
    // Writes "warning: " and the line always, but each distinct line once in
    // the node's life, however many cases run into it.
    static void Warning(const QString& line);
};

} // namespace QuorvantaNode

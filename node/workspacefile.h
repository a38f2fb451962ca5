#pragma once

#include "node/workspace.h"

#include <QString>

namespace QuorvantaNode {

// Workspace files: chart windows one after the other, each beginning with a
// line "[Window]", then "Name=<window name>" and "Open=1" (or 0 for a chart
// that is known but not open), then its definition, the same lines
// APPGETWINDOW sends. Blank lines and lines beginning with "#" are ignored.
class TasWorkspaceFile final {
public:
    // Adds the file's charts to the workspace. Returns false and sets error
    // ("<file>: window N: ...") when the file cannot be read, holds no
    // window, names a window twice, or a definition is malformed; then
    // nothing is added.
    static bool Load(const QString& path, TasWorkspace& workspace, QString& error);
    // The same from text.
    static bool Parse(const QString& text, TasWorkspace& workspace, QString& error);
    // Every chart of the workspace in the file format.
    static QString ToText(TasWorkspace& workspace);

    // The built-in workspace: for the symbol SPX when the price store has it,
    // else SYN1, the open charts "<symbol> MA Cross", "<symbol> RSI Reversal"
    // and "<symbol> Channel Breakout", each with a plain "Moving Average" at
    // index 0 and its trading system at index 1 (system texts "[1] MA Cross",
    // "[1] RSI Reversal", "[1] Channel Breakout"); and the closed chart
    // "SYN7 MA Cross".
    static void AddDefaultCharts(TasWorkspace& workspace);
};

} // namespace QuorvantaNode

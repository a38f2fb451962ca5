#pragma once

#include <QFont>

// The font every window is drawn in: Verdana where the system has it,
// otherwise the platform's default sans-serif family, at the given size in
// points (8 unless a window says otherwise).
namespace ProgramFont {

QFont Standard(int pointSize = 8);
QFont Bold(int pointSize = 8);

} // namespace ProgramFont

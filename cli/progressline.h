#pragma once

#include "engine/progressdisplay.h"

// One line of progress for the console: the run's figures, then each node's
// cases, status and speed in brackets.
QString ProgressLine(const TasProgressFigures& figures);

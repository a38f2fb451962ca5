#pragma once

#include "gui/results/resultviewservices.h"

class TasMessageDialog;
class TasOptimizerSession;

// The result views' services over the optimizer session: its project's
// results database, setup and string column width, its directories, and
// case activation. Loading and Closing are left to the main window.
TasResultViewServices ResultViewServicesOf(TasOptimizerSession& session, TasMessageDialog& dialog);

#pragma once

#include "gui/results/resultviewservices.h"

class TasMessageDialog;
class TasOptimizerSession;

// The result views' services over the optimizer session: its project's
// results database, setup and string column width, and its directories.
// Loading, Closing and ActivateCase are left to the main window (an
// activation is an exchange with the local node that the window must see
// through to its end).
TasResultViewServices ResultViewServicesOf(TasOptimizerSession& session, TasMessageDialog& dialog);

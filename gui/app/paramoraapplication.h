#pragma once

#include <QStringList>

class TasMessageDialog;

// The desktop program from its command line to its end: checks the
// arguments and the data directory (telling the user, and touching no file,
// when they are wrong), creates the main window and the program's other
// windows, opens the project it was given and runs the event loop until the
// main window closes. Returns the exit code.
namespace ParamoraApplication {

int Run(const QStringList& arguments);

// The checks before any window exists. Returns an empty text when the
// program may start, else what to tell the user.
QString StartupProblem(const QStringList& arguments);

} // namespace ParamoraApplication

#pragma once

#include <QString>

class QWidget;

// The controls of the tabs whose features are provided by other parts of
// the program (result grids, queries, graphs), shown disabled
// until a part mounts its own frame with TOptimizerForm::SetTabContent.
namespace PendingTabs {

QWidget* Visual();
QWidget* AllResults();
QWidget* QuickQuery();
QWidget* AdvanceQuery();
QWidget* Graph2D();
QWidget* Graph3D();

// The line that tells the user a feature comes later, on its tab and in the
// status bar for its keys (F1, Ctrl+P, Ctrl+J).
QString NotYetAvailable(const QString& feature);

} // namespace PendingTabs

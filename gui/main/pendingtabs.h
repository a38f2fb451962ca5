#pragma once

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

} // namespace PendingTabs

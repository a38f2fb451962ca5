#pragma once

#include <QString>
#include <QVector>

// Which help topics fit a window: the main window offers a short list per
// tab (every list starts with the overview and the main window), every
// other window one topic by its object name. A window of the program that
// is not listed here gets the overview; the tests list every window, so
// that a new window is given its topic here.
namespace HelpTopics {

inline constexpr int Overview = 70000;
inline constexpr int MainWindow = 70001;
inline constexpr int Printing = 71014;
inline constexpr int Screenshot = 50153;

// The topics of the main window with the tab named tab in front.
QVector<int> ForMainWindowTab(const QString& tab);
// The topic of a window by its object name; Overview when it has none.
int ForWindow(const QString& objectName);
// Whether the window has a topic of its own listed.
bool IsListed(const QString& objectName);

} // namespace HelpTopics

/*
 * Derives what the main window's run controls, menus and title show from four flags and a file
 * path, and names the tabs that hold a result grid; nothing is kept between calls.
 */
#include "gui/main/mainwindowstate.h"

#include <QFileInfo>

TasMainWindowState TasMainWindowState::Of(bool projectOpen, bool running, bool suspended, bool menusUnlocked)
{
    TasMainWindowState state;
    state.PageControlVisible = projectOpen;
    state.StartEnabled = projectOpen;
    state.CpuSliderEnabled = projectOpen;
    state.SaveEnabled = projectOpen;
    // Once a project has been open, the menus stay enabled after it closes: Of(false, false,
    // false, true) still enables them while Start, Save and the tabs are off.
    state.ProjectMenusEnabled = menusUnlocked || projectOpen;
    state.StartCaption = running ? QStringLiteral("Abort") : QStringLiteral("Start");
    state.ResumeCaption = suspended ? QStringLiteral("Resume") : QStringLiteral("Suspend");
    state.ResumeEnabled = projectOpen && running;
    return state;
}

QString TasMainWindowState::Caption(const QString& projectFile)
{
    if (projectFile.isEmpty())
        return QStringLiteral("Paramora [No open project]");
    // Only the file name is shown: a path ending in "/data/a.opj" puts "a.opj" between the
    // brackets.
    return QStringLiteral("Paramora [") + QFileInfo(projectFile).fileName() + QLatin1Char(']');
}

bool TasMainWindowState::HasResultGrid(const QString& tabName)
{
    return tabName == QLatin1String("TabSheet_AllResults") || tabName == QLatin1String("TabSheet_EasyRanking")
        || tabName == QLatin1String("TabSheet_AdvanceQuery");
}

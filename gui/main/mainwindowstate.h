#pragma once

#include <QString>

// What the main window's project- and run-dependent controls show in each
// state: no project, a project without a run, a run in progress, a run
// suspended.
struct TasMainWindowState {
    bool PageControlVisible = false;
    bool StartEnabled = false;
    QString StartCaption;
    bool ResumeEnabled = false;
    QString ResumeCaption;
    bool CpuSliderEnabled = false;
    // "Optimize", "Option", "Tool", "Graph" and "Query": disabled until the
    // first project opens, never disabled again.
    bool ProjectMenusEnabled = false;
    // "Save" and "Save As ..." (set each time the "File" menu opens).
    bool SaveEnabled = false;

    // menusUnlocked: a project has been open at some time in this session.
    static TasMainWindowState Of(bool projectOpen, bool running, bool suspended, bool menusUnlocked);

    // "Paramora [<file name with extension>]", or "Paramora [No open
    // project]" when projectFile is empty.
    static QString Caption(const QString& projectFile);

    // The tabs whose grid the "Tool" menu's export items export: "All
    // Results", "Quick Query" and "Advance Query" (by object name).
    static bool HasResultGrid(const QString& tabName);
};

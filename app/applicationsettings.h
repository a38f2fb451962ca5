#pragma once

#include <QString>

// The application settings kept from one run to the next in "Paramora.ini"
// in the configuration directory: the main window's placement, the CPU level
// and the last open project. Shared by the window and the command line.
class TasApplicationSettings final {
public:
    static QString FileName() { return QStringLiteral("Paramora.ini"); }

    // Reads path. A missing file sets only the CPU level (CpuLevel::Default)
    // and an empty last project, and leaves HasPlacement() false: the window
    // keeps its designed placement. Otherwise every key that is missing, not
    // a decimal integer or unreadable takes its default: left and top 100,
    // width and height the given minimum, CPU level CpuLevel::Default (a
    // level out of range is taken to the nearest end), last project empty.
    void Load(const QString& path, int minimumWidth, int minimumHeight);

    // Writes WindowLeft, WindowTop, WindowWidth, WindowHeight, CPULevel and
    // LastProject in this order, replacing path. LastProject is the open
    // project's file, else the last project read by Load, and left out when
    // both are empty. A file that holds these settings already is left
    // untouched. Returns false without *error when the file's folder is
    // missing (it is not made here), and with *error naming the file when
    // it cannot be written (the old file is then kept whole); callers tell
    // the user.
    bool Save(const QString& path, const QString& openProjectFile, QString* error = nullptr) const;

    bool HasPlacement() const { return m_hasPlacement; }
    int WindowLeft() const { return m_windowLeft; }
    int WindowTop() const { return m_windowTop; }
    int WindowWidth() const { return m_windowWidth; }
    int WindowHeight() const { return m_windowHeight; }
    int CpuLevel() const { return m_cpuLevel; }
    QString LastProject() const { return m_lastProject; }

    void SetPlacement(int left, int top, int width, int height);
    void SetCpuLevel(int level);
    void SetLastProject(const QString& path) { m_lastProject = path; }

private:
    bool m_hasPlacement = false;
    int m_windowLeft = 100;
    int m_windowTop = 100;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    int m_cpuLevel = 10;
    QString m_lastProject;
};

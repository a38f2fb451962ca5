/*
 * Keeps the main window's placement, the CPU level and the last project between runs as a
 * key-value file. Load fills the members from the file, or resets only the CPU level and last
 * project when the file is absent. The setters change the members during the run. Save writes them
 * all back in a fixed key order, preferring the open project over the stored one.
 */
#include "app/applicationsettings.h"

#include "app/cpulevel.h"
#include "project/keyvaluelist.h"

#include <QFileInfo>

namespace {

const QString KeyLeft = QStringLiteral("WindowLeft");
const QString KeyTop = QStringLiteral("WindowTop");
const QString KeyWidth = QStringLiteral("WindowWidth");
const QString KeyHeight = QStringLiteral("WindowHeight");
const QString KeyCpuLevel = QStringLiteral("CPULevel");
const QString KeyLastProject = QStringLiteral("LastProject");

} // namespace

void TasApplicationSettings::Load(const QString& path, int minimumWidth, int minimumHeight)
{
    if (!QFileInfo::exists(path)) {
        // The window fields keep what they held before: 100, 100, 0, 0 on a fresh object, or the
        // values from an earlier SetPlacement. Only the flag marks them as unused.
        m_hasPlacement = false;
        m_lastProject.clear();
        m_cpuLevel = ::CpuLevel::Default;
        return;
    }
    TasKeyValueList list;
    list.LoadFromFile(path); // a read error leaves the list empty: defaults
    m_hasPlacement = true;
    m_windowLeft = KeyValue::ReadInt(list, KeyLeft, 100);
    m_windowTop = KeyValue::ReadInt(list, KeyTop, 100);
    m_windowWidth = KeyValue::ReadInt(list, KeyWidth, minimumWidth);
    m_windowHeight = KeyValue::ReadInt(list, KeyHeight, minimumHeight);
    // A stored 25 becomes 20 and a stored -3 becomes 0.
    m_cpuLevel = ::CpuLevel::Clamp(KeyValue::ReadInt(list, KeyCpuLevel, ::CpuLevel::Default));
    m_lastProject = list.Get(KeyLastProject);
}

bool TasApplicationSettings::Save(const QString& path, const QString& openProjectFile, QString* error) const
{
    TasKeyValueList list;
    list.SetInt(KeyLeft, m_windowLeft);
    list.SetInt(KeyTop, m_windowTop);
    list.SetInt(KeyWidth, m_windowWidth);
    list.SetInt(KeyHeight, m_windowHeight);
    list.SetInt(KeyCpuLevel, m_cpuLevel);
    // An empty open project falls back to the stored one, so the last project outlives a run in
    // which none was opened.
    list.SetValue(KeyLastProject, openProjectFile.isEmpty() ? m_lastProject : openProjectFile);
    // Without its folder the file is not written, and that is no failure.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return false;
    return list.SaveChangedToFile(path, error);
}

void TasApplicationSettings::SetPlacement(int left, int top, int width, int height)
{
    m_hasPlacement = true;
    m_windowLeft = left;
    m_windowTop = top;
    m_windowWidth = width;
    m_windowHeight = height;
}

void TasApplicationSettings::SetCpuLevel(int level)
{
    m_cpuLevel = ::CpuLevel::Clamp(level);
}

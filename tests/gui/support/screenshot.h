#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Saves what widget shows as <name>.png under PARAMORA_SCREENSHOT_DIR (when
// set), for a person to look at. Returns the file, or empty when not saved.
inline QString SaveScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("PARAMORA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
    return widget.grab().save(file) ? file : QString();
}

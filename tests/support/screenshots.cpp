#include "tests/support/screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace pmtest {

QString saveScreenshot(QWidget* widget, const QString& name)
{
    const QString directory = qEnvironmentVariable("PARAMORA_SCREENSHOT_DIR");
    if (directory.isEmpty() || !widget)
        return {};
    QDir().mkpath(directory);
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

} // namespace pmtest

#include "tests/support/screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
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
    // What the user sees: layouts that a change just invalidated are laid
    // out again by the event loop before anything is painted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return widget->grab().save(path) ? path : QString();
}

} // namespace pmtest

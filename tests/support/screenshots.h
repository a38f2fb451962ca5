#pragma once

#include <QString>

class QWidget;

namespace pmtest {

// Saves a picture of widget as name.png under PARAMORA_SCREENSHOT_DIR (the
// build tree's screenshots folder); returns the file's path, or empty when
// the variable is not set or the file could not be written.
QString saveScreenshot(QWidget* widget, const QString& name);

} // namespace pmtest

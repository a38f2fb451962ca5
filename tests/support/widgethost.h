#pragma once

#include <QApplication>
#include <QWidget>

#include <memory>

namespace pmtest {

// Shows widget at width x height inside a fresh top-level window, as a tab
// would hold it, and lets it lay itself out. The window owns the widget.
inline std::unique_ptr<QWidget> showInHost(QWidget* widget, int width, int height)
{
    auto host = std::make_unique<QWidget>();
    widget->setParent(host.get());
    widget->setGeometry(0, 0, width, height);
    host->resize(width, height);
    host->show();
    QApplication::processEvents();
    return host;
}

} // namespace pmtest

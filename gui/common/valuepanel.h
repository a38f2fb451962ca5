#pragma once

#include <QLabel>

// A read-only value panel of the main window's top panel: black, with bold
// lime text, sunken like a display.
class TasValuePanel final : public QLabel {
    Q_OBJECT
public:
    explicit TasValuePanel(const QString& objectName, QWidget* parent = nullptr);
};

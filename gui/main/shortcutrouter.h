#pragma once

#include <QObject>

#include <functional>

class QWidget;

// The program-wide keys that work in every window: F1 (without Alt, Ctrl or
// Shift) asks for help on the active window, Ctrl+J (without Alt or Shift)
// starts a screenshot capture. Both keys are consumed, so the focused
// control never sees them. Installed on the application object.
class TasShortcutRouter final : public QObject {
    Q_OBJECT
public:
    explicit TasShortcutRouter(QObject* parent = nullptr);

    std::function<void(QWidget* activeWindow)> Help;
    std::function<void()> Capture;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

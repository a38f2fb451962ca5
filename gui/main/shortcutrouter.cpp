#include "gui/main/shortcutrouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TasShortcutRouter::TasShortcutRouter(QObject* parent)
    : QObject(parent)
{
}

bool TasShortcutRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // The first widget the key reaches (the focused control) decides; the
    // key is consumed there and travels no further.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool help = key->key() == Qt::Key_F1 && modifiers == Qt::NoModifier;
    const bool capture = key->key() == Qt::Key_J && modifiers == Qt::ControlModifier;
    if (!help && !capture)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut of a control takes it first.
        event->accept();
        return true;
    }
    if (help && Help)
        Help(QApplication::activeWindow() ? QApplication::activeWindow() : widget->window());
    else if (capture && Capture)
        Capture();
    return true;
}

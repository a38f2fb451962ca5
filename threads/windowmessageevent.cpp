/*
 * Builds window-message events under one event type that Qt allocates on the first call of Type();
 * FromEvent() checks that type before the downcast.
 */
#include "threads/windowmessageevent.h"

TasWindowMessageEvent::TasWindowMessageEvent(quint32 message, quint32 wParam, quint32 lParam)
    : QEvent(Type())
    , m_message(message)
    , m_wParam(wParam)
    , m_lParam(lParam)
{
}

QEvent::Type TasWindowMessageEvent::Type()
{
    // A function-local static: registered once, the same value on every later call.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

const TasWindowMessageEvent* TasWindowMessageEvent::FromEvent(const QEvent* event)
{
    if (event == nullptr || event->type() != Type())
        return nullptr;
    return static_cast<const TasWindowMessageEvent*>(event);
}

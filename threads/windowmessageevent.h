#pragma once

#include <QEvent>

// A window message delivered to a QObject on its thread: the message number
// with its two parameters. Receivers test the event type against Type() in
// event() or customEvent(), or use FromEvent().
class TasWindowMessageEvent final : public QEvent {
public:
    TasWindowMessageEvent(quint32 message, quint32 wParam, quint32 lParam);

    // The event type, registered with Qt on first use.
    static QEvent::Type Type();
    // The event as a window message, or null when it is something else.
    static const TasWindowMessageEvent* FromEvent(const QEvent* event);

    quint32 Message() const { return m_message; }
    quint32 WParam() const { return m_wParam; }
    quint32 LParam() const { return m_lParam; }

private:
    quint32 m_message;
    quint32 m_wParam;
    quint32 m_lParam;
};

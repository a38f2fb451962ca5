/*
 * Posts a new TasWindowMessageEvent through Qt's queue, which takes ownership of it, and always
 * reports delivery.
 */
#include "threads/messageposter.h"

#include "threads/windowmessageevent.h"

#include <QCoreApplication>

TasMessagePoster::Outcome TasQtMessagePoster::Post(QObject* target, quint32 message, quint32 wParam, quint32 lParam)
{
    QCoreApplication::postEvent(target, new TasWindowMessageEvent(message, wParam, lParam));
    return Outcome::Delivered;
}

#pragma once

#include "threads/abstractbuffer.h"
#include "threads/windowmessages.h"

#include <QObject>
#include <QPointer>

// One queued window message. The target is held weakly: a target destroyed
// before delivery reads as null and its message is dropped.
class TasEventObject final : public TasAbstractBufferObject {
public:
    QPointer<QObject> Target;
    quint32 Message = 0;
    quint32 WParam = 0;
    quint32 LParam = 0;
    int RetryMode = PmMessage::RetryKeepTrying;
    // Minimum milliseconds between queuing and the first posting attempt.
    quint32 Delay = 0;
    // Tick counts in milliseconds.
    qint64 QueuedAt = 0;
    int Failures = 0;
    // -1 while no posting attempt has been made since queuing or since the
    // event was moved behind the others.
    qint64 FirstAttemptAt = -1;

    void Clear()
    {
        Target.clear();
        Message = WParam = LParam = 0;
        RetryMode = PmMessage::RetryKeepTrying;
        Delay = 0;
        QueuedAt = 0;
        Failures = 0;
        FirstAttemptAt = -1;
    }
};

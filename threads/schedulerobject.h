#pragma once

#include "threads/windowmessages.h"

#include <QObject>
#include <QPointer>

// One periodic window message of the scheduler. Message and target together
// are the entry's identity; the target is held weakly.
struct TasSchedulerObject {
    quint32 Message = 0;
    QPointer<QObject> Target;
    // Period as requested, in milliseconds.
    int Interval = 0;
    // Only active entries count and fire.
    bool Active = false;
    int RetryMode = PmMessage::RetryKeepTrying;
    // Period in scheduler ticks of 25 ms.
    int Period = 1;
    // Ticks counted since the last firing; its start value is the phase.
    int Accumulated = 0;
};

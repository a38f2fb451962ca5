#pragma once

#include "threads/abstractbuffer.h"
#include "threads/eventobject.h"

// The pool of queued window messages. One instance serves the program's
// event queue; 5000 pre-created events keep posting free of allocation.
class TasEventQueueBuffer final : public TasAbstractBuffer {
public:
    static constexpr int DefaultCapacity = 5000;

    explicit TasEventQueueBuffer(int capacity = DefaultCapacity);

    // Never null; the event is cleared.
    TasEventObject* AcquireEvent();
    // Clears the event, gives it back and clears the caller's pointer.
    void ReleaseEvent(TasEventObject*& event);
};

/*
 * Specializes the pool for TasEventObject; the factory builds only that type, so AcquireEvent's
 * static_cast holds. Events are cleared on both acquire and release.
 */
#include "threads/eventqueuebuffer.h"

#include <utility>

TasEventQueueBuffer::TasEventQueueBuffer(int capacity)
    : TasAbstractBuffer(capacity, [] { return std::make_unique<TasEventObject>(); })
{
}

TasEventObject* TasEventQueueBuffer::AcquireEvent()
{
    auto* event = static_cast<TasEventObject*>(Acquire());
    event->Clear();
    return event;
}

void TasEventQueueBuffer::ReleaseEvent(TasEventObject*& event)
{
    TasEventObject* released = std::exchange(event, nullptr);
    if (released == nullptr)
        return;
    released->Clear();
    // Release takes a reference to a base-class pointer, so a base-typed copy is passed.
    TasAbstractBufferObject* object = released;
    Release(object);
}

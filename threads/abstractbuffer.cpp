/*
 * Keeps free objects in the slots below m_freeCount and handed-out ones above it. Each handed-out
 * object records its own slot in m_poolIndex, so Release can swap it back into the free range.
 * Acquire takes the highest free slot under the lock. When none is free, it makes an extra object
 * through the factory outside the lock, marks it -1 and deletes it on release.
 */
#include "threads/abstractbuffer.h"

#include <utility>

TasAbstractBuffer::TasAbstractBuffer(int capacity, Factory factory)
    : m_capacity(capacity > 0 ? capacity : 0)
    , m_factory(std::move(factory))
{
    m_items.reserve(std::size_t(m_capacity));
    for (int i = 0; i < m_capacity; ++i)
        m_items.push_back(m_factory());
    m_freeCount = m_capacity;
}

TasAbstractBuffer::~TasAbstractBuffer() = default;

TasAbstractBufferObject* TasAbstractBuffer::Acquire()
{
    {
        std::lock_guard guard(m_lock);
        if (m_freeCount > 0) {
            --m_freeCount;
            TasAbstractBufferObject* object = m_items[std::size_t(m_freeCount)].get();
            object->m_poolIndex = m_freeCount;
            return object;
        }
    }
    TasAbstractBufferObject* extra = m_factory().release();
    extra->m_poolIndex = -1;
    return extra;
}

void TasAbstractBuffer::Release(TasAbstractBufferObject*& object)
{
    TasAbstractBufferObject* released = std::exchange(object, nullptr);
    if (released == nullptr)
        return;
    if (released->m_poolIndex == -1) {
        delete released;
        return;
    }
    std::lock_guard guard(m_lock);
    const int index = released->m_poolIndex;
    // Only a handed-out object sits at its own slot at or above the free
    // count; anything else is a second release and must not disturb the pool.
    if (index < m_freeCount || index >= m_capacity || m_items[std::size_t(index)].get() != released)
        return;
    // Swaps with the lowest handed-out slot. Example: capacity 4, free count 2, slots 2 and 3
    // handed out. Releasing slot 3 moves slot 2's object to slot 3, updates its index, and raises
    // the free count to 3.
    std::swap(m_items[std::size_t(index)], m_items[std::size_t(m_freeCount)]);
    m_items[std::size_t(index)]->m_poolIndex = index;
    ++m_freeCount;
}

int TasAbstractBuffer::FreeCount() const
{
    std::lock_guard guard(m_lock);
    return m_freeCount;
}

#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// An object that a TasAbstractBuffer can hand out. PoolIndex() is its slot
// in the pool while handed out, -1 when the pool does not own it.
class TasAbstractBufferObject {
public:
    virtual ~TasAbstractBufferObject() = default;
    int PoolIndex() const { return m_poolIndex; }

private:
    friend class TasAbstractBuffer;
    int m_poolIndex = -1;
};

// A fixed pool of reusable objects, all created at construction by the
// factory. The objects at slots 0 .. FreeCount() - 1 are free, the others are
// handed out. When the pool is empty, Acquire() creates an extra object that
// Release() frees again, so acquiring never fails. Thread-safe.
//
// The pool owns its objects: it frees them when destroyed, handed out or
// not, so every user must have released them by then.
class TasAbstractBuffer {
public:
    using Factory = std::function<std::unique_ptr<TasAbstractBufferObject>()>;

    TasAbstractBuffer(int capacity, Factory factory);
    virtual ~TasAbstractBuffer();

    TasAbstractBuffer(const TasAbstractBuffer&) = delete;
    TasAbstractBuffer& operator=(const TasAbstractBuffer&) = delete;

    // Never null.
    TasAbstractBufferObject* Acquire();
    // Gives the object back (an extra one is freed) and clears the caller's
    // pointer. A null pointer, or an object released twice, is ignored.
    void Release(TasAbstractBufferObject*& object);

    int Capacity() const { return m_capacity; }
    int FreeCount() const;

private:
    const int m_capacity;
    Factory m_factory;
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<TasAbstractBufferObject>> m_items;
    int m_freeCount = 0;
};

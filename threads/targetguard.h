#pragma once

#include <QObject>
#include <QPointer>

#include <mutex>

// Keeps deliveries from other threads away from objects being destroyed.
// A watched object takes the guard when its destruction begins (through its
// destroyed() signal, before Qt frees it or discards its posted events), so
// while a Lock is held, every object that Live() returns stays alive, and an
// event posted to it is either delivered or discarded with the object.
class TasTargetGuard final {
public:
    // Starts watching target. Callable from any thread while target is
    // certainly alive (for example by whoever is about to post to it).
    static void Watch(QObject* target);

    class Lock final {
    public:
        Lock();
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        // The target while it is alive and watched, else null.
        QObject* Live(const QPointer<QObject>& target) const;

    private:
        std::unique_lock<std::mutex> m_lock;
    };
};

#include "threads/targetguard.h"

#include <unordered_set>

namespace {

struct WatchRegistry {
    std::mutex lock;
    std::unordered_set<const QObject*> watched;
};

WatchRegistry& registry()
{
    // Never destroyed: watched objects may still die during static
    // destruction and must find the registry then.
    static WatchRegistry* instance = new WatchRegistry;
    return *instance;
}

} // namespace

void TasTargetGuard::Watch(QObject* target)
{
    if (target == nullptr)
        return;
    WatchRegistry& r = registry();
    std::lock_guard guard(r.lock);
    if (!r.watched.insert(target).second)
        return;
    // Connected while the lock is held, so that no address is ever in the set
    // without its object being connected.
    QObject::connect(target, &QObject::destroyed, [](QObject* object) {
        WatchRegistry& reg = registry();
        std::lock_guard g(reg.lock);
        reg.watched.erase(object);
    });
}

TasTargetGuard::Lock::Lock()
    : m_lock(registry().lock)
{
}

TasTargetGuard::Lock::~Lock() = default;

QObject* TasTargetGuard::Lock::Live(const QPointer<QObject>& target) const
{
    QObject* object = target.data();
    if (object == nullptr || registry().watched.count(object) == 0)
        return nullptr;
    return object;
}

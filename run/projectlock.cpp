#include "run/projectlock.h"

#include <QLockFile>

TasProjectLock::TasProjectLock(const QString& projectFile)
    : m_lock(std::make_unique<QLockFile>(LockFileOf(projectFile)))
{
    // Only a process that is gone leaves a stale lock, whatever its age: a
    // run may hold its project for days.
    m_lock->setStaleLockTime(0);
}

TasProjectLock::~TasProjectLock() = default;

bool TasProjectLock::TryLock(QString* holder)
{
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return true;
    if (m_lock->error() != QLockFile::LockFailedError)
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    if (holder) {
        if (m_lock->getLockInfo(&pid, &host, &application))
            *holder = QStringLiteral("%1, process %2 on host %3")
                          .arg(application.isEmpty() ? QStringLiteral("another program") : application)
                          .arg(pid)
                          .arg(host);
        else
            *holder = QStringLiteral("another program");
    }
    return false;
}

void TasProjectLock::Unlock()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

bool TasProjectLock::IsLocked() const
{
    return m_lock->isLocked();
}

bool TasProjectLock::HeldElsewhere(const QString& projectFile, QString* holder)
{
    TasProjectLock probe(projectFile);
    if (!probe.TryLock(holder))
        return true;
    probe.Unlock();
    return false;
}

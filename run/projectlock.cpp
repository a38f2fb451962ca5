#include "run/projectlock.h"

#include "project/wholefilewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

namespace {

// QLockFile tells only that the lock file could not be made; a small file
// made in its place tells the system's reason (a full disk, a quota).
QString reasonFolderRefusesFiles(const QString& lockFile)
{
    QTemporaryFile probe(QFileInfo(lockFile).absoluteDir().filePath(QStringLiteral(".lock-test-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    if (probe.write(QByteArray(64, '\n')) != 64 || !probe.flush())
        return probe.errorString();
    return QStringLiteral("the system gave no reason");
}

} // namespace

TasProjectLock::TasProjectLock(const QString& projectFile)
    : m_lock(std::make_unique<QLockFile>(LockFileOf(projectFile)))
    , m_path(LockFileOf(projectFile))
{
    // Only a process that is gone leaves a stale lock, whatever its age: a
    // run may hold its project for days.
    m_lock->setStaleLockTime(0);
}

TasProjectLock::~TasProjectLock() = default;

bool TasProjectLock::TryLock(QString* holder, QString* problem)
{
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return true;
    if (m_lock->error() != QLockFile::LockFailedError) {
        // Nothing can be written in a read-only folder, by another optimizer
        // either; anywhere else a project without its lock could be written
        // by two programs at once.
        if (!TasWholeFileWriter::CanReplace(m_path))
            return true;
        if (problem)
            *problem = QStringLiteral("the lock file %1 could not be made (%2)")
                           .arg(QDir::toNativeSeparators(m_path), reasonFolderRefusesFiles(m_path));
        return false;
    }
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
    QString problem;
    if (!probe.TryLock(holder, &problem))
        return problem.isEmpty();
    probe.Unlock();
    return false;
}

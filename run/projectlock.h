#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a project to one optimizer at a time: while a program has the
// project open it holds the lock file "<project file>.lock" beside it, which
// names the program, its process and its host. A lock left by a process
// that is gone (killed, a power cut) is taken over.
class TasProjectLock final {
public:
    explicit TasProjectLock(const QString& projectFile);
    ~TasProjectLock();
    TasProjectLock(const TasProjectLock&) = delete;
    TasProjectLock& operator=(const TasProjectLock&) = delete;

    // Takes the lock. Returns false when another live process holds it, with
    // *holder naming that process ("paramora-cli, process 4711 on host HAL"),
    // and when the lock file cannot be made in a folder that can be written
    // (a full disk), with *problem naming the file and the system's reason.
    // A read-only folder gives no lock and no refusal: there is nothing
    // another optimizer could write there.
    bool TryLock(QString* holder = nullptr, QString* problem = nullptr);
    void Unlock();
    bool IsLocked() const;

    // Whether another live process holds the lock of a project now, naming
    // it in *holder.
    static bool HeldElsewhere(const QString& projectFile, QString* holder = nullptr);

    static QString LockFileOf(const QString& projectFile) { return projectFile + QStringLiteral(".lock"); }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
};

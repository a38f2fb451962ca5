#pragma once

#include <QString>

namespace pmtest {

// A small tmpfs mounted on a folder for as long as this object lives, so
// that a test can fill a file system and see what a full disk does to the
// program's writes. Mounting needs root (CI and this machine run tests as
// root); elsewhere Mounted() is false and Reason() says why, for a skip
// message.
class SmallTmpfs final {
public:
    SmallTmpfs(const QString& folder, int kib);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    QString Reason() const { return m_reason; }
    // Fills the file system with one file until a write fails.
    void Fill() const;

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace pmtest

/*
 * Mounts a tmpfs of kib KiB on a folder while a SmallTmpfs lives, and detaches it in the
 * destructor. When the mount fails, the cause is kept for Reason(). Fill appends to one hidden
 * file until writes fail, so the file system is left with no free space.
 */
#include "tests/support/smalltmpfs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace pmtest {

SmallTmpfs::SmallTmpfs(const QString& folder, int kib)
    : m_folder(QDir(folder).absolutePath())
{
    QDir().mkpath(m_folder);
    // For example, kib 2048 gives "size=2048k,mode=0777"; the mode lets any user write to the
    // mount.
    const QByteArray options = QByteArrayLiteral("size=") + QByteArray::number(kib) + QByteArrayLiteral("k,mode=0777");
    // errno is read right after this call fails, before any other call can overwrite it.
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        == 0)
        m_mounted = true;
    else
        m_reason = QStringLiteral("a tmpfs cannot be mounted here (%1); run the test as root")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallTmpfs::~SmallTmpfs()
{
    // MNT_DETACH unmounts even if a file is still open on the mount.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallTmpfs::Fill() const
{
    const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral(".filler")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Bounded: a tmpfs of a few MiB is full long before this.
    for (int i = 0; i < 1 << 16; ++i)
        if (::write(fd, block.constData(), size_t(block.size())) <= 0)
            break;
    // The last partial page too.
    for (int i = 0; i < 4096; ++i)
        if (::write(fd, "x", 1) <= 0)
            break;
    ::close(fd);
}

} // namespace pmtest

#include "project/wholefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// No write permission for anyone: read-only by intent, even for root, who
// could write it anyway.
bool isReadOnly(const QString& path)
{
    struct stat info {};
    if (::stat(encoded(path).constData(), &info) != 0)
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(encoded(path).constData(), W_OK) != 0;
}

// The file that a write to path changes: the target of a symbolic link
// (replacing the link itself would cut it off from what it names).
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

enum class Obstacle { None, ReadOnlyFile, NoFolder, ReadOnlyFolder };

Obstacle obstacleTo(const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (QFileInfo::exists(target) && isReadOnly(target))
        return Obstacle::ReadOnlyFile;
    if (!QFileInfo(folder).isDir())
        return Obstacle::NoFolder;
    if (isReadOnly(folder))
        return Obstacle::ReadOnlyFolder;
    return Obstacle::None;
}

} // namespace

TasWholeFileWriter::TasWholeFileWriter(const QString& path)
    : m_path(resolved(path))
{
}

TasWholeFileWriter::~TasWholeFileWriter()
{
    Cancel();
}

bool TasWholeFileWriter::fail(const QString& reason)
{
    if (!m_failed)
        m_error = QStringLiteral("The file %1 could not be written: %2").arg(m_path, reason);
    m_failed = true;
    Cancel();
    return false;
}

bool TasWholeFileWriter::failErrno(int error)
{
    return fail(systemReason(error));
}

bool TasWholeFileWriter::CanReplace(const QString& path, QString* error)
{
    const QString target = resolved(path);
    const QString folder = QFileInfo(target).absolutePath();
    QString problem;
    switch (obstacleTo(target)) {
    case Obstacle::None:
        return true;
    case Obstacle::ReadOnlyFile:
        problem = QStringLiteral("The file %1 is read-only").arg(target);
        break;
    case Obstacle::NoFolder:
        problem = QStringLiteral("The folder %1 does not exist").arg(folder);
        break;
    case Obstacle::ReadOnlyFolder:
        problem = QStringLiteral("The folder %1 is read-only").arg(folder);
        break;
    }
    if (error)
        *error = problem;
    return false;
}

bool TasWholeFileWriter::Open()
{
    Cancel();
    m_failed = false;
    m_error.clear();
    // The message names the file once.
    const QString folder = QFileInfo(m_path).absolutePath();
    switch (obstacleTo(m_path)) {
    case Obstacle::None:
        break;
    case Obstacle::ReadOnlyFile:
        return fail(QStringLiteral("it is read-only"));
    case Obstacle::NoFolder:
        return fail(QStringLiteral("the folder %1 does not exist").arg(folder));
    case Obstacle::ReadOnlyFolder:
        return fail(QStringLiteral("the folder %1 is read-only").arg(folder));
    }
    // New files get the usual permissions (0666 less the umask); a replaced
    // file keeps its own.
    struct stat old {};
    const bool replacing = ::stat(encoded(m_path).constData(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Hidden, so that a folder listing (strategy files, projects) never
        // shows one left behind by a crash.
        const QFileInfo target(m_path);
        const QString candidate = target.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                                            .arg(target.fileName())
                                                            .arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                 QLatin1Char('0')));
        const int fd = ::open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failErrno(errno);
        }
        m_fd = fd;
        m_temp = candidate;
        // A file system without Unix permissions (vfat, some network
        // shares) refuses to change them; its files have none to keep.
        if (replacing && ::fchmod(m_fd, old.st_mode & 07777) != 0 && errno != EPERM && errno != ENOTSUP)
            return failErrno(errno);
        return true;
    }
    return fail(QStringLiteral("no temporary file could be made beside it"));
}

bool TasWholeFileWriter::Write(const QByteArray& bytes)
{
    if (m_failed)
        return false;
    if (m_fd < 0)
        return fail(QStringLiteral("it is not open"));
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return failErrno(errno);
        }
        if (written == 0)
            return fail(QStringLiteral("the device took no more bytes"));
        data += written;
        left -= written;
    }
    return true;
}

bool TasWholeFileWriter::Commit()
{
    if (m_failed)
        return false;
    if (m_fd < 0)
        return fail(QStringLiteral("it is not open"));
    // Some file systems report a full disk or an I/O error only when the
    // data reaches the device: at fsync or close.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return failErrno(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return failErrno(errno);
    if (::rename(encoded(m_temp).constData(), encoded(m_path).constData()) != 0)
        return failErrno(errno);
    m_temp.clear();
    // The rename itself is made durable with the folder.
    const int folder = ::open(encoded(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void TasWholeFileWriter::Cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(encoded(m_temp).constData());
        m_temp.clear();
    }
}

bool TasWholeFileWriter::WriteFile(const QString& path, const QByteArray& content, QString* error)
{
    TasWholeFileWriter writer(path);
    if (writer.Open() && writer.Write(content) && writer.Commit())
        return true;
    if (error)
        *error = writer.ErrorString();
    return false;
}

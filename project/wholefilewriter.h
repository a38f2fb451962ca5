#pragma once

#include <QByteArray>
#include <QString>

// Writes a file whole or not at all: the content goes into a temporary file
// in the target's folder, every write, the flush to the disk (fsync) and the
// close are checked, and only then is the temporary file renamed over the
// target. After any failure (a full disk, a read-only file or folder, an
// I/O error) the temporary file is removed, the target keeps its old bytes,
// and ErrorString() names the file and the system's reason. Every file the
// program writes goes through this class, except the project's lock file
// (QLockFile makes it, and it holds nothing to lose) and the results
// databases, which SQLite writes with its own journal (a copy of one goes
// through this class).
//
// Usage: Open(), Write() as often as needed, Commit(). Destroying an
// uncommitted writer discards what was written. One thread at a time.
class TasWholeFileWriter final {
public:
    explicit TasWholeFileWriter(const QString& path);
    ~TasWholeFileWriter();
    TasWholeFileWriter(const TasWholeFileWriter&) = delete;
    TasWholeFileWriter& operator=(const TasWholeFileWriter&) = delete;

    // Makes the temporary file; false when the target cannot be replaced
    // (see CanReplace) or the folder refuses a new file.
    bool Open();
    bool Write(const QByteArray& bytes);
    // Flushes the temporary file to the disk and renames it over the
    // target. False (target unchanged) when any step so far failed.
    bool Commit();
    // The temporary file, from a successful Open() until Commit() or
    // Cancel(): for a library that writes a file only by its name. What it
    // writes there is flushed, checked and renamed by Commit() as the
    // writes of this class are.
    QString TemporaryPath() const { return m_temp; }
    // Drops the temporary file; the target stays as it was.
    void Cancel();
    // What went wrong, naming the file: "The file /d/P.opj could not be
    // written: No space left on device".
    QString ErrorString() const { return m_error; }

    // Writes content to path whole or not at all; false with *error.
    static bool WriteFile(const QString& path, const QByteArray& content, QString* error = nullptr);
    // Whether path may be replaced: false with *error naming the file or
    // folder when the file, or the folder it would be made in, is
    // read-only. A file without any write permission counts as read-only
    // for every user (root included): its owner made it so on purpose.
    static bool CanReplace(const QString& path, QString* error = nullptr);

private:
    bool fail(const QString& reason);
    bool failErrno(int error);

    QString m_path;   // the target, with a symbolic link followed
    QString m_temp;   // the temporary file while open
    int m_fd = -1;
    bool m_failed = false;
    QString m_error;
};

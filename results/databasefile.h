#pragma once

#include <QString>

// File operations on a results database file that respect SQLite's
// companion files (<file>-wal, <file>-shm, <file>-journal). Every function
// expects that no connection of this program has the file open.
class TasDatabaseFile final {
public:
    static bool Exists(const QString& path);

    // The time the file's content last changed, in seconds since the epoch
    // at two-second resolution: the later of the file and its write-ahead
    // log, because rows committed by a program that was then killed live in
    // the log only. 0 when the file does not exist.
    static qint64 ModifiedTime(const QString& path);

    // Moves rows left in a write-ahead log (by a program that was killed)
    // into the file itself, and rolls back a transaction that a rollback
    // journal holds. Returns false when a log remains.
    static bool Settle(const QString& path);

    // Replaces `to` with a complete copy of `from`: settles both, writes a
    // temporary file beside `to`, renames it over `to` and then removes the
    // companion files of the old `to`, whose log would otherwise be replayed
    // onto the new content. The copy keeps the modification time of `from`.
    // Returns false (and leaves `to` as it was, its log included) on any
    // failure, with *error naming the file and the reason.
    static bool Copy(const QString& from, const QString& to, QString* error = nullptr);

    // Whether both files (each with no log beside it) hold the same bytes.
    static bool SameContent(const QString& a, const QString& b);

    // Deletes the file and its companion files. Returns false when one of
    // them remains.
    static bool Remove(const QString& path);

    // Moves the file and its companion files to `to` (which must not exist),
    // unchanged. Returns false when the file could not be moved.
    static bool Rename(const QString& from, const QString& to);

private:
    static bool removeCompanions(const QString& path);
};

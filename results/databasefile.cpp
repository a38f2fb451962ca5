/*
 * Treats a results database and its SQLite companion files as one unit. Settle opens a connection
 * to fold a leftover log or journal into the file. Copy settles both ends, streams the source
 * through TasWholeFileWriter and then removes the companions of the old target. Remove and Rename
 * handle the file and then each companion in turn.
 */
#include "results/databasefile.h"

#include "project/wholefilewriter.h"
#include "results/sqlitehandle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const Companions[] = {"-wal", "-shm", "-journal"};

QString walOf(const QString& path)
{
    return path + QLatin1String("-wal");
}

qint64 modifiedSeconds(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toSecsSinceEpoch() : 0;
}

} // namespace

bool TasDatabaseFile::Exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

qint64 TasDatabaseFile::ModifiedTime(const QString& path)
{
    if (!Exists(path))
        return 0;
    const qint64 seconds = std::max(modifiedSeconds(path), modifiedSeconds(walOf(path)));
    // Rounded down to an even second: 1700000003 becomes 1700000002.
    return seconds - seconds % 2;
}

bool TasDatabaseFile::Settle(const QString& path)
{
    // With neither a log nor a journal beside the file there is nothing to recover, so no
    // connection is opened.
    if (!QFileInfo::exists(walOf(path)) && !QFileInfo::exists(path + QLatin1String("-journal")))
        return true;
    {
        // The braces end the connection before the check below, because only closing it lets the
        // log be deleted.
        TasSqliteConnection db = Sqlite::Open(path, SQLITE_OPEN_READWRITE);
        if (!db)
            return false;
        // Reading the schema recovers the log (or rolls back the journal of
        // a transaction cut off); the checkpoint then writes the log into
        // the file, and closing the last connection deletes it.
        Sqlite::Exec(db.get(), QStringLiteral("PRAGMA schema_version; PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // A log that remains but is empty holds no rows, so it counts as settled.
    return !QFileInfo::exists(walOf(path)) || QFileInfo(walOf(path)).size() == 0;
}

bool TasDatabaseFile::Copy(const QString& from, const QString& to, QString* error)
{
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Comparing canonical paths refuses a copy onto the file itself, even by way of a link. A
    // target that does not exist has an empty canonical path and so never matches.
    if (!Exists(from) || to.isEmpty() || QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return refuse(QStringLiteral("The results database %1 cannot be copied to %2").arg(from, to));
    if (!Settle(from))
        return refuse(QStringLiteral("The results database %1 cannot be settled for copying").arg(from));
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("The results database %1 cannot be read: %2").arg(from, source.errorString()));
    // Rows the old file keeps in its log go into the file first: its empty
    // journal files may then go before the new file is put in place, and a
    // copy that fails leaves the old file whole.
    if (Exists(to) && !Settle(to))
        return refuse(QStringLiteral("The results database %1 cannot be replaced: its journal cannot be settled").arg(to));
    // Creates the target's folder when it is missing, since Open fails without it.
    QDir().mkpath(QFileInfo(to).absolutePath());
    TasWholeFileWriter target(to);
    if (!target.Open())
        return refuse(target.ErrorString());
    QByteArray buffer;
    while (!source.atEnd()) {
        buffer = source.read(1 << 20);
        // An empty read at this point can mean a read error; only the device's error state tells
        // the two cases apart.
        if (buffer.isEmpty() && source.error() != QFileDevice::NoError)
            return refuse(QStringLiteral("The results database %1 cannot be read: %2").arg(from, source.errorString()));
        if (!target.Write(buffer))
            return refuse(target.ErrorString());
    }
    // The time is taken from the source before Commit and set on the renamed copy afterwards,
    // because the copy is new and would otherwise carry the time of writing.
    const QDateTime modified = QFileInfo(from).lastModified();
    if (!target.Commit())
        return refuse(target.ErrorString());
    // Settled above, they hold nothing of the old file, but a log would be
    // replayed onto the new content.
    if (!removeCompanions(to))
        return refuse(QStringLiteral("The results database %1 was copied, but the journal files of the file it "
                                     "replaced cannot be removed").arg(to));
    QFile copied(to);
    if (copied.open(QIODevice::ReadWrite))
        copied.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

bool TasDatabaseFile::SameContent(const QString& a, const QString& b)
{
    // A non-empty log means the file alone is not the full content, so such files are never
    // reported equal.
    for (const QString& path : {a, b})
        if (QFileInfo(walOf(path)).size() > 0)
            return false;
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        const QByteArray chunk = first.read(1 << 20);
        if (chunk.isEmpty() || second.read(chunk.size()) != chunk)
            return false;
    }
    return true;
}

bool TasDatabaseFile::Remove(const QString& path)
{
    // Companions go first, and the file is still removed when one of them could not be.
    const bool companions = removeCompanions(path);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    return companions;
}

bool TasDatabaseFile::Rename(const QString& from, const QString& to)
{
    if (!QFileInfo::exists(from) || QFileInfo::exists(to) || !QFile::rename(from, to))
        return false;
    // Companions move after the file; one that fails to move does not change the result.
    for (const char* suffix : Companions) {
        const QString companion = from + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            QFile::rename(companion, to + QLatin1String(suffix));
    }
    return true;
}

bool TasDatabaseFile::removeCompanions(const QString& path)
{
    bool removed = true;
    for (const char* suffix : Companions) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion))
            removed = false;
    }
    return removed;
}

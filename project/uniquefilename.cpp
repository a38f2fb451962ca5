/*
 * Builds file names of the form <directory>/<prefix>_<yyMMdd_HHmmss>_<NN>[.<extension>]. It tries
 * NN from 01 up to 98 and returns the first path that does not exist, or the empty text when all
 * of them do.
 */
#include "project/uniquefilename.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int LastCounter = 98;

} // namespace

QString TemporaryDirectory()
{
    // Adds a trailing "/" so that callers can append a file name directly.
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString UniqueFileName(const QString& directory, const QString& prefix, const QString& extension)
{
    // Uses the current local time, and the overload below takes an explicit time.
    return UniqueFileName(directory, prefix, extension, QDateTime::currentDateTime());
}

QString UniqueFileName(const QString& directory, const QString& prefix, const QString& extension,
                       const QDateTime& now)
{
    QString stem = directory;
    if (!stem.endsWith(QLatin1Char('/')))
        stem += QLatin1Char('/');
    stem += prefix + QLatin1Char('_') + now.toString(QStringLiteral("yyMMdd_HHmmss")) + QLatin1Char('_');
    // An empty extension gives a name with no dot.
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (int counter = 1; counter <= LastCounter; ++counter) {
        // The counter is padded to two digits, so 1 gives "01".
        const QString candidate = stem + QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0')) + suffix;
        // exists() is true for directories as well as files.
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

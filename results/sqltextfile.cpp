/*
 * Reads and writes SQL text files as UTF-8, with line ends normalised both ways. Writing goes
 * through TasWholeFileWriter. StrategyFiles lists a folder's plain files in case-insensitive name
 * order.
 */
#include "results/sqltextfile.h"

#include "project/wholefilewriter.h"

#include <QDir>
#include <QFile>

#include <algorithm>

bool TasSqlTextFile::Read(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QString read = QString::fromUtf8(bytes);
    // CR LF is replaced first, so that the lone-CR pass does not turn it into two line ends.
    read.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    read.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = read;
    return true;
}

bool TasSqlTextFile::Write(const QString& path, const QString& text, QString* error)
{
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Normalising to "\n" before expanding keeps an existing CR LF from becoming CR CR LF.
    normal.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return TasWholeFileWriter::WriteFile(path, normal.toUtf8(), error);
}

QStringList TasSqlTextFile::StrategyFiles(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    // Hidden files are left out because QDir::Hidden is not requested. The listing is unsorted
    // here and ordered just below.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // Names equal apart from case are ordered case-sensitively, so "A.sql" comes before
        // "a.sql" and the order is always the same.
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

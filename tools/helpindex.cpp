/*
 * Reads the help folder's topic map into a number-to-page map and takes each page's title from its
 * HTML. Later lookups go through that map, joined with the folder given to Build.
 */
#include "tools/helpindex.h"

#include <QDir>
#include <QFile>

bool TasHelpIndex::Build(const QString& folder)
{
    m_topics.clear();
    m_folder = folder;
    // Set before the map is opened, so a folder without a readable map still counts as built, just
    // with no topics.
    m_built = true;
    QFile map(QDir(folder).filePath(MapFileName()));
    if (!map.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(map.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The check equals <= 0 also drops lines that start with '=' and so name no number.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        bool ok = false;
        const int number = line.left(equals).trimmed().toInt(&ok);
        const QString page = line.mid(equals + 1).trimmed();
        if (!ok || page.isEmpty())
            continue;
        QFile file(QDir(folder).filePath(page));
        const QString html = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        // A page that cannot be read is still listed, titled NoTitle(); a repeated number keeps
        // the later line's page.
        m_topics.insert(number, {page, TitleOf(html)});
    }
    return true;
}

QString TasHelpIndex::PagePath(int topic) const
{
    return m_topics.contains(topic) ? QDir(m_folder).filePath(m_topics.value(topic).Page) : QString();
}

QString TasHelpIndex::TitleOf(const QString& html)
{
    const qsizetype open = html.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return NoTitle();
    // 7 is the length of "<title>".
    const qsizetype start = open + 7;
    const qsizetype close = html.indexOf(QLatin1String("</title>"), start, Qt::CaseInsensitive);
    if (close < 0)
        return NoTitle();
    return html.mid(start, close - start).simplified();
}

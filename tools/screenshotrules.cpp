/*
 * Pure functions that turn settings, targets and screen geometry into concrete results: the
 * capture rectangle, the picture's file name and caption lines, a target's file path, the popup
 * list, the editors' checks, the password key and the FTP URL. They keep no state of their own and
 * read only their arguments, plus the file system in TargetPath and ResolveSoundFile. CaptureRect
 * first passes its type through EffectiveCaptureType, so any value it indexes is valid. FileName
 * builds its name from SanitizeFileName, NumberSuffix and Extension.
 */
#include "tools/screenshotrules.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace ScreenshotRules {

namespace {

bool knownType(int type)
{
    return type >= TasScreenshotSettings::CaptureDesktop && type <= TasScreenshotSettings::CaptureClient;
}

} // namespace

int EffectiveCaptureType(int captureType, int monitorCount, int lastUsed)
{
    // A stored "last used" of 0 falls back to the desktop, so the result is never 0. Any other
    // lastUsed value goes through the same checks below as a direct type.
    if (captureType == TasScreenshotSettings::CaptureLastUsed)
        captureType = lastUsed == TasScreenshotSettings::CaptureLastUsed ? int(TasScreenshotSettings::CaptureDesktop)
                                                                         : lastUsed;
    // Monitor n is -n. With 2 monitors, -2 is kept and -3 becomes the desktop type.
    if (captureType < 0)
        return -captureType <= monitorCount ? captureType : int(TasScreenshotSettings::CaptureDesktop);
    // Positive values past the client type, such as 4, also become the desktop type.
    return knownType(captureType) ? captureType : int(TasScreenshotSettings::CaptureDesktop);
}

QRect CaptureRect(int captureType, const Geometry& g)
{
    // lastUsed keeps its default, so "last used" resolves to the desktop here. After this call a
    // negative type is always a valid Monitors index.
    const int type = EffectiveCaptureType(captureType, int(g.Monitors.size()));
    QRect bounds = g.Desktop;
    // Monitor n is index n-1: type -1 reads Monitors[0].
    if (type < 0)
        bounds = g.Monitors[-type - 1];
    else if (type == TasScreenshotSettings::CaptureWindow)
        bounds = g.WindowFrame;
    else if (type == TasScreenshotSettings::CaptureClient)
        bounds = g.WindowClient;
    // A window partly off screen is cut to the visible part. One wholly off screen, or an empty
    // rectangle, leaves nothing, and the whole desktop is taken instead.
    bounds = bounds.intersected(g.Desktop);
    if (bounds.isEmpty())
        bounds = g.Desktop;
    // Screen coordinates become picture coordinates. With the desktop's top left at (-1920, 0), a
    // monitor at (-1920, 0) sized 1920x1080 becomes (0, 0, 1920, 1080).
    return bounds.translated(-g.Desktop.topLeft());
}

QString SanitizeFileName(const QString& text, const QString& fallback)
{
    static const QString refused = QStringLiteral("<>:\"/\\|?*");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(c.unicode() < 32 || c.unicode() == 127 || refused.contains(c) ? QChar(u'_') : c);
    // Trimming turns "  My: file. " into "My_ file". "." or ".." trims to nothing and so takes the
    // fallback.
    auto trimmable = [](QChar c) { return c.isSpace() || c == u'.'; };
    qsizetype first = 0;
    qsizetype last = out.size();
    while (first < last && trimmable(out[first]))
        ++first;
    while (last > first && trimmable(out[last - 1]))
        --last;
    // Cutting to 120 units can leave whitespace at the end, so trimmed() runs after left().
    out = out.mid(first, last - first).left(120).trimmed();
    return out.isEmpty() ? fallback : out;
}

QString Extension(int fileFormat)
{
    switch (fileFormat) {
    case TasScreenshotTarget::Gif:
        return QStringLiteral("gif");
    case TasScreenshotTarget::Png:
        return QStringLiteral("png");
    case TasScreenshotTarget::Jpeg:
        return QStringLiteral("jpg");
    case TasScreenshotTarget::Bmp:
        return QStringLiteral("bmp");
    default:
        return QString();
    }
}

QString NumberSuffix(qint64 number, int digits)
{
    // The sign is kept out of the padding: -5 with 3 digits gives "-005", 7 gives "007", and 1234
    // stays "1234" because rightJustified does not truncate here.
    const QString text = QString::number(qAbs(number));
    const QString padded = text.rightJustified(std::max(1, digits), u'0');
    return number < 0 ? QStringLiteral("-") + padded : padded;
}

QString FileName(const TasScreenshotTarget& t, const QString& windowCaption, const QDateTime& now, qint64* nextNumber)
{
    // The fallback is the default target's prefix, sanitised as well, so a blank window caption
    // still gives a usable name.
    const QString fallback = SanitizeFileName(TasScreenshotTarget().FileNamePrefix);
    const QString base = SanitizeFileName(
        t.FileNameType == TasScreenshotTarget::NameFixedPrefix ? t.FileNamePrefix : windowCaption, fallback);
    QString suffix;
    // Only the date form adds "_". With prefix "Shot", number 12, 3 digits and PNG, the name is
    // "Shot012.png".
    if (t.FileSuffixType == TasScreenshotTarget::SuffixDateTime) {
        suffix = QStringLiteral("_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    } else if (t.FileSuffixType == TasScreenshotTarget::SuffixNumber) {
        suffix = NumberSuffix(t.AutoNumberNext, t.AutoNumberDigits);
        // t is const, so the caller must store *nextNumber in the target for the next capture to
        // use it.
        if (nextNumber)
            *nextNumber = t.AutoNumberNext + 1;
    }
    return base + suffix + QStringLiteral(".") + Extension(t.FileFormat);
}

QString CaptionDateTime(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QStringList CaptionLines(const TasScreenshotTarget& t, const QDateTime& now, const QString& fileName)
{
    QStringList lines;
    if (!t.MessageEnabled)
        return lines;
    // Date/time and file name share one line, in that order, and the custom text goes on its own
    // line after it.
    if (t.MessageDateTime || t.MessageFilename) {
        QStringList parts;
        if (t.MessageDateTime)
            parts << CaptionDateTime(now);
        if (t.MessageFilename)
            parts << fileName;
        lines << parts.join(QStringLiteral(" | "));
    }
    if (t.MessageText)
        lines << t.MessageTextString;
    return lines;
}

QString TargetPath(const QString& targetsDirectory, const QString& name)
{
    const QString n = name.isEmpty() ? DefaultTarget() : name;
    // Separators, "." and ".." are refused before any path is built, so a name cannot point to a
    // subfolder or a parent.
    if (n == QStringLiteral(".") || n == QStringLiteral("..") || n.contains(u'/') || n.contains(u'\\'))
        return QString();
    for (const QChar c : n)
        if (c.unicode() < 32 || c.unicode() == 127)
            return QString();
    const QString dir = QDir::cleanPath(QDir(targetsDirectory).absolutePath());
    const QString path = QDir::cleanPath(dir + u'/' + n);
    // This is a final check that the file's parent is the directory itself. For name "foo" in
    // "/cfg/T" the path is "/cfg/T/foo", whose parent matches.
    if (QFileInfo(path).absolutePath() != dir)
        return QString();
    return path;
}

QString TargetName(const TasScreenshotSettings& settings, const TasScreenshotLastUsed& lastUsed)
{
    QString name;
    // Any other TargetType, TargetDefault included, leaves name empty and so yields "Default".
    if (settings.TargetType == TasScreenshotSettings::TargetLastUsed)
        name = lastUsed.Target;
    else if (settings.TargetType == TasScreenshotSettings::TargetUser)
        name = settings.TargetUserDefined;
    return name.isEmpty() ? DefaultTarget() : name;
}

QStringList PopupTargets(const QStringList& fileNames)
{
    QStringList others;
    // The reserved names are dropped regardless of case, but duplicates only when the text is
    // exactly equal. ["b", "Default", "A", "current"] gives ["Default", "", "A", "b"].
    for (const QString& name : fileNames)
        if (name.compare(DefaultTarget(), Qt::CaseInsensitive) != 0
            && name.compare(CurrentTarget(), Qt::CaseInsensitive) != 0 && !others.contains(name))
            others << name;
    std::sort(others.begin(), others.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return QStringList { DefaultTarget(), QString() } + others;
}

QString CheckTarget(const TasScreenshotTarget& t)
{
    // The checks run in this order and only the first failure is reported. Whitespace alone counts
    // as blank.
    if (t.LocalFileEnabled && t.LocalPath.trimmed().isEmpty())
        return QStringLiteral("Local File - Path is blank");
    if (t.FtpEnabled && t.FtpServer.trimmed().isEmpty())
        return QStringLiteral("FTP Site - Server is blank");
    if (t.FileNameType == TasScreenshotTarget::NameFixedPrefix && t.FileNamePrefix.trimmed().isEmpty())
        return QStringLiteral("File Name - Fixed Prefix is blank");
    if (t.FileSuffixType == TasScreenshotTarget::SuffixNumber) {
        if (t.AutoNumberNext < 0)
            return QStringLiteral("File Suffix - Auto Number Next must be 0 or greater");
        if (t.AutoNumberDigits <= 0)
            return QStringLiteral("File Suffix - Auto Number Digits must be greater than 0");
    }
    return QString();
}

QString CheckSettings(const TasScreenshotSettings& s)
{
    if (s.TargetType == TasScreenshotSettings::TargetUser && s.TargetUserDefined.trimmed().isEmpty())
        return QStringLiteral("User Defined Target is blank");
    if (s.PlaySound && s.SoundFile.trimmed().isEmpty())
        return QStringLiteral("Sound file is blank");
    return QString();
}

QString PasswordKey(const TasScreenshotTarget& t)
{
    return QStringLiteral("ftp://") + t.FtpUser + u'@' + t.FtpServer.trimmed();
}

QString FtpUrl(const QString& server, const QString& path, const QString& fileName)
{
    const QString host = server.trimmed();
    if (host.isEmpty() || host.contains(u'/') || host.contains(u'@') || host.contains(u' '))
        return QString();
    QString url = QStringLiteral("ftp://") + host + u'/';
    const QStringList segments = QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        if (segment == QStringLiteral(".") || segment == QStringLiteral(".."))
            continue;
        url += QString::fromLatin1(QUrl::toPercentEncoding(segment)) + u'/';
    }
    // The file name is encoded whole, so a "/" inside it becomes %2F rather than a folder.
    return url + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

} // namespace ScreenshotRules

namespace ScreenshotRules {

QString ResolveSoundFile(const QString& file, const QString& mediaDirectory)
{
    if (file.trimmed().isEmpty())
        return QString();
    // An existing file is returned as given, relative or absolute, before any lookup.
    if (QFileInfo(file).isFile())
        return file;
    // Only a bare name is tried in mediaDirectory; a missing file that has a folder part gives up.
    if (file.contains(u'/') || file.contains(u'\\') || mediaDirectory.isEmpty())
        return QString();
    const QString inMedia = QDir(mediaDirectory).filePath(file);
    return QFileInfo(inMedia).isFile() ? inMedia : QString();
}

} // namespace ScreenshotRules

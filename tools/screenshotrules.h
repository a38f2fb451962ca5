#pragma once

#include "tools/screenshottarget.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// The screenshot tool's rules without widgets: which part of the
// desktop a capture type takes, how a picture's file is named, what its
// caption lines say, where a target's file lives and what the target
// editor checks before saving.
namespace ScreenshotRules {

// The reserved target names.
inline QString DefaultTarget()
{
    return QStringLiteral("Default");
}
inline QString CurrentTarget()
{
    return QStringLiteral("Current");
}

// The capture type a delivery uses: a monitor type (-n) whose number
// exceeds the number of monitors, and any type outside the known ones,
// becomes the desktop type; "last used" (0) takes lastUsed (itself checked
// the same way, never 0).
int EffectiveCaptureType(int captureType, int monitorCount, int lastUsed = TasScreenshotSettings::CaptureDesktop);

// What a capture type cuts from the desktop picture, in picture
// coordinates (the virtual desktop's left and top subtracted): a monitor's
// bounds, the window's outer bounds (with border) or its client area
// (without), or the whole desktop. All rectangles are in screen
// coordinates; the result is clipped to the desktop.
struct Geometry {
    QRect Desktop; // the virtual desktop
    QList<QRect> Monitors; // in the system's order; monitor n is Monitors[n-1]
    QRect WindowFrame; // the captured window, border included
    QRect WindowClient; // its client area
};
QRect CaptureRect(int captureType, const Geometry& geometry);

// A text made safe as a file's base name: path separators, characters that
// file systems refuse (< > : " / \ | ? *) and control characters become
// "_", leading and trailing blanks and dots go, and "." or ".." or an empty
// result becomes fallback. At most 120 characters.
QString SanitizeFileName(const QString& text, const QString& fallback = QStringLiteral("Screenshot"));

// The extension of a file format without its dot: "gif", "png", "jpg",
// "bmp"; empty for any other value.
QString Extension(int fileFormat);

// The running number zero-padded on the left to digits (at least 1).
QString NumberSuffix(qint64 number, int digits);

// The picture's file name for target t: the base (the captured window's
// caption, or the fixed prefix), the suffix (none, "_yyyymmdd_hhnnss" from
// now, or the running number) and "." plus the extension. With the running
// number, *nextNumber is set to the number after the one used (when
// nextNumber is given); t is not changed. The base is sanitised.
QString FileName(
    const TasScreenshotTarget& t, const QString& windowCaption, const QDateTime& now, qint64* nextNumber = nullptr);

// The caption lines drawn under the picture when t.MessageEnabled: none,
// one (date and time and/or file name, joined by " | "; or only the custom
// text), or two (that line, then the custom text).
QStringList CaptionLines(const TasScreenshotTarget& t, const QDateTime& now, const QString& fileName);
// The date and time as a caption shows it.
QString CaptionDateTime(const QDateTime& now);

// The file of a named target in targetsDirectory, or empty when the name
// cannot be a file there: a name with a path separator, ".", "..", a
// control character, or one that would leave the directory. An empty name
// is "Default".
QString TargetPath(const QString& targetsDirectory, const QString& name);

// The target a capture uses, by the settings: "Default", the last used
// target or the user-defined one (an empty name becomes "Default").
QString TargetName(const TasScreenshotSettings& settings, const TasScreenshotLastUsed& lastUsed);

// The predefined-target popup's entries for the files of the targets
// directory: "Default", a separator (empty text), then every other file
// name except "Default" and "Current" (without regard to case), sorted.
QStringList PopupTargets(const QStringList& fileNames);

// The target editor's check before saving; empty when t may be saved, else
// the message that fails it.
QString CheckTarget(const TasScreenshotTarget& t);

// The settings window's check on OK; empty when the settings may be saved.
QString CheckSettings(const TasScreenshotSettings& s);

// The secret store's key of a target's FTP password.
QString PasswordKey(const TasScreenshotTarget& t);

// The FTP URL of a file on the server: ftp://server/path/fileName, with
// the path's segments and the file name percent-encoded (a path segment
// of "." or ".." is dropped). Empty when the server is empty or holds a
// "/", "@" or blank.
QString FtpUrl(const QString& server, const QString& path, const QString& fileName);

} // namespace ScreenshotRules

namespace ScreenshotRules {
// The completion sound's file: the name as given when it exists, else a
// bare name (no folder) looked up in mediaDirectory; empty when neither
// exists (the sound is then skipped).
QString ResolveSoundFile(const QString& file, const QString& mediaDirectory);
} // namespace ScreenshotRules

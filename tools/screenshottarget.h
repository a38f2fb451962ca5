#pragma once

#include "project/fontdescription.h"

#include <QString>

class TasKeyValueList;
class TasKeyValueReader;

// One screenshot target: where and how a picture is delivered.
// Stored as a key-value list file in the targets directory, one file per
// target; read through the fast loader, which also takes the compressed
// form.
//
// The FTP password is never written to the file: it lives in the desktop
// secret store (TasScreenshotTargets keeps it there). A plain
// "FTP_Password" found in an older file is still read, and dropped from the
// file when the target is written again.
struct TasScreenshotTarget {
    enum Format { Gif = 0, Png = 1, Jpeg = 2, Bmp = 3 };
    enum NameKind { NameFromCaption = 0, NameFixedPrefix = 1 };
    enum SuffixKind { SuffixNone = 0, SuffixDateTime = 1, SuffixNumber = 2 };

    bool LocalFileEnabled = true;
    QString LocalPath;
    bool FtpEnabled = false;
    QString FtpServer;
    QString FtpPath;
    QString FtpUser;
    QString FtpPassword; // in memory only
    bool FtpPassive = false;
    bool Clipboard = false;
    int FileFormat = Png;
    int FileNameType = NameFromCaption;
    QString FileNamePrefix = QStringLiteral("Screenshot");
    int FileSuffixType = SuffixNone;
    qint64 AutoNumberNext = 1;
    int AutoNumberDigits = 3;
    bool MessageEnabled = false;
    bool MessageDateTime = false;
    bool MessageFilename = false;
    bool MessageServerStatus = true;
    bool MessageText = false;
    QString MessageTextString;
    qint32 MessageColor = 16777215; // white, decimal RGB
    TasFontDescription MessageFont; // empty name: the system's default font

    // The key-value list of the target, every key but the password.
    void Write(TasKeyValueList& list) const;
    // Reads every field from keys; a missing or malformed number takes its
    // default. The password is the plain legacy value, if any.
    static TasScreenshotTarget Read(const TasKeyValueReader& keys);
    // Reads a target file, compressed or plain; a missing file gives the
    // defaults and *found = false.
    static TasScreenshotTarget Load(const QString& path, bool* found = nullptr);
    // Writes the file whole or not at all; false with *error.
    bool Save(const QString& path, QString* error = nullptr) const;

    // Field by field, the password included.
    friend bool operator==(const TasScreenshotTarget&, const TasScreenshotTarget&) = default;
};

// The tool's settings, "screenshot.ini" in the configuration directory, and
// what the last capture used, "screenshot_update.ini" beside it.
struct TasScreenshotSettings {
    enum TargetKind { TargetDefault = 0, TargetLastUsed = 1, TargetUser = 2 };
    enum CaptureKind { CaptureLastUsed = 0, CaptureDesktop = 1, CaptureWindow = 2, CaptureClient = 3 };
    // Capture types below 0 name a monitor: -n is monitor n (1-based).

    int TargetType = TargetDefault;
    QString TargetUserDefined;
    bool PlaySound = false;
    QString SoundFile;
    int OnCaptureType = 0; // 0 confirmation window, 1 proceed quietly
    int CaptureType = CaptureDesktop;
    bool ShowError = true;

    static QString FileName() { return QStringLiteral("screenshot.ini"); }
    static TasScreenshotSettings Load(const QString& configDirectory);
    bool Save(const QString& configDirectory, QString* error = nullptr) const;

    friend bool operator==(const TasScreenshotSettings&, const TasScreenshotSettings&) = default;
};

struct TasScreenshotLastUsed {
    QString Target; // the file name part of the target used
    int CaptureType = TasScreenshotSettings::CaptureDesktop;

    static QString FileName() { return QStringLiteral("screenshot_update.ini"); }
    static TasScreenshotLastUsed Load(const QString& configDirectory);
    bool Save(const QString& configDirectory, QString* error = nullptr) const;
};

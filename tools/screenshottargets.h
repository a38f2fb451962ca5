#pragma once

#include "tools/screenshottarget.h"

#include <QString>
#include <QStringList>

class TasSecretStore;

// The targets directory of the screenshot tool ("config/Screenshot
// Targets"): one file per target, the FTP passwords in the secret store.
// Names that could leave the directory are refused (ScreenshotRules::
// TargetPath). Main thread.
class TasScreenshotTargets final {
public:
    static QString DirectoryName() { return QStringLiteral("Screenshot Targets"); }

    // secrets may be null: then no password is stored or read.
    TasScreenshotTargets(QString directory, TasSecretStore* secrets, QString defaultLocalPath);

    QString Directory() const { return m_directory; }
    // The file of a target, or empty when the name is refused.
    QString PathOf(const QString& name) const;
    // The file names in the directory, unsorted.
    QStringList FileNames() const;
    // The predefined-target popup's entries (ScreenshotRules::PopupTargets).
    QStringList PopupNames() const { return FileNamesForPopup(); }

    // A new target's fields: the defaults, saving into defaultLocalPath.
    TasScreenshotTarget NewTarget() const;
    // Writes "Default" when it does not exist yet.
    void EnsureDefault();

    // Reads a target with its password (from the secret store, or a plain
    // legacy value of the file). *found is false when the file is missing
    // (then the target is NewTarget()).
    TasScreenshotTarget Load(const QString& name, bool* found = nullptr) const;
    // Reads only the file (no password): what the editor compares with.
    TasScreenshotTarget LoadFile(const QString& name, bool* found = nullptr) const;
    // Writes the target's file (never the password) and keeps a non-empty
    // password in the secret store. False with *error when the file was
    // not written; true with *passwordMessage set when the file was
    // written but the secret store refused the password.
    bool Save(const QString& name, const TasScreenshotTarget& target, QString* error = nullptr,
        QString* passwordMessage = nullptr) const;

private:
    QStringList FileNamesForPopup() const;

    QString m_directory;
    TasSecretStore* m_secrets;
    QString m_defaultLocalPath;
};

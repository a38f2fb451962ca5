/*
 * Manages the directory of target files. It maps names to paths through the shared path rule,
 * lists the files for the popup, and loads and saves targets. Load and Save pair each file with a
 * secret-store entry keyed by PasswordKey, which keeps the password out of the file. A missing or
 * refused name loads as NewTarget(), which carries the configured default local path.
 */
#include "tools/screenshottargets.h"

#include "tools/screenshotrules.h"
#include "tools/secretstore.h"

#include <QDir>
#include <QFileInfo>

// secrets may be null; the class uses it but does not delete it.
TasScreenshotTargets::TasScreenshotTargets(QString directory, TasSecretStore* secrets, QString defaultLocalPath)
    : m_directory(std::move(directory))
    , m_secrets(secrets)
    , m_defaultLocalPath(std::move(defaultLocalPath))
{
}

QString TasScreenshotTargets::PathOf(const QString& name) const
{
    return ScreenshotRules::TargetPath(m_directory, name);
}

QStringList TasScreenshotTargets::FileNames() const
{
    return QDir(m_directory).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

QStringList TasScreenshotTargets::FileNamesForPopup() const
{
    return ScreenshotRules::PopupTargets(FileNames());
}

TasScreenshotTarget TasScreenshotTargets::NewTarget() const
{
    TasScreenshotTarget t;
    t.LocalPath = m_defaultLocalPath;
    return t;
}

void TasScreenshotTargets::EnsureDefault()
{
    const QString path = PathOf(ScreenshotRules::DefaultTarget());
    // An existing Default is never overwritten. Only a fresh directory gets one, with the default
    // local path.
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(m_directory);
    NewTarget().Save(path);
}

TasScreenshotTarget TasScreenshotTargets::LoadFile(const QString& name, bool* found) const
{
    const QString path = PathOf(name);
    bool exists = false;
    // A refused name skips the file system altogether. exists stays false, so it also becomes
    // NewTarget().
    TasScreenshotTarget t = path.isEmpty() ? TasScreenshotTarget() : TasScreenshotTarget::Load(path, &exists);
    if (!exists)
        t = NewTarget();
    if (found)
        *found = exists;
    return t;
}

TasScreenshotTarget TasScreenshotTargets::Load(const QString& name, bool* found) const
{
    TasScreenshotTarget t = LoadFile(name, found);
    // A legacy password from the file takes precedence. The store is asked only when a server
    // exists to build the key, and a failed read leaves the password empty.
    if (t.FtpPassword.isEmpty() && m_secrets && !t.FtpServer.isEmpty()) {
        QString secret;
        if (m_secrets->Read(ScreenshotRules::PasswordKey(t), &secret))
            t.FtpPassword = secret;
    }
    return t;
}

bool TasScreenshotTargets::Save(
    const QString& name, const TasScreenshotTarget& target, QString* error, QString* passwordMessage) const
{
    const QString path = PathOf(name);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("\"%1\" cannot be the name of a target file").arg(name);
        return false;
    }
    QDir().mkpath(m_directory);
    // The password is stored only after the file is written, so a failed file write leaves the
    // store untouched.
    if (!target.Save(path, error))
        return false;
    // An empty password leaves any stored one in place; nothing is removed.
    if (!target.FtpPassword.isEmpty()) {
        QString message;
        const bool stored
            = m_secrets && m_secrets->Store(ScreenshotRules::PasswordKey(target), target.FtpPassword, &message);
        // A refused password does not fail the save: the file stays written and the reason goes to
        // passwordMessage.
        if (!stored && passwordMessage)
            *passwordMessage = m_secrets ? message : TasSecretStore::NoStoreMessage(QStringLiteral("no secret store"));
    }
    return true;
}

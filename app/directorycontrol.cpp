/*
 * Settles the program's own folder and the folder for user data, then builds each file and folder
 * path from one of the two. The constructor fixes the base and documents folders. ResolveStartup
 * then runs three setters in order, and each later one checks the flags left by the earlier ones.
 * So a DL switch beats a local installation, which beats the documents subfolder. The path getters
 * join names with Combine, and the data ones read m_dataDirectory.
 */
#include "app/directorycontrol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QChar Delimiter = QLatin1Char('/');

QString withoutTrailingDelimiter(QString dir)
{
    // The size check keeps a root "/" whole; "C:/app//" becomes "C:/app".
    while (dir.size() > 1 && dir.endsWith(Delimiter))
        dir.chop(1);
    return dir;
}

} // namespace

TDirectoryControl::TDirectoryControl()
    : TDirectoryControl(QCoreApplication::applicationDirPath(),
                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{
}

TDirectoryControl::TDirectoryControl(const QString& baseDirectory, const QString& documentsFolder)
    : m_baseDirectory(withoutTrailingDelimiter(baseDirectory))
    , m_documentsFolder(documentsFolder)
{
}

TDirectoryControl& TDirectoryControl::Instance()
{
    // A function-local static, built on the first call; the language guards its initialisation
    // against concurrent first calls.
    static TDirectoryControl instance;
    return instance;
}

void TDirectoryControl::SetUserSubdirectory(const QString& name)
{
    m_userSubdirectory = name;
    // The name is stored even when blank; only the choice of data directory is guarded.
    if (!name.trimmed().isEmpty() && !m_overrideGiven && !m_localInstallation)
        m_dataDirectory = Combine(m_documentsFolder, {name});
}

void TDirectoryControl::SetDataLocation(const QString& dir)
{
    if (dir.trimmed().isEmpty())
        return;
    m_overrideGiven = true;
    m_dataLocationOverride = dir;
    m_dataDirectory = dir;
}

void TDirectoryControl::DetectLocalInstallation(const QString& markerPath)
{
    if (!QFileInfo::exists(markerPath))
        return;
    m_localInstallation = true;
    if (!m_overrideGiven)
        m_dataDirectory = m_baseDirectory;
}

void TDirectoryControl::ResolveStartup(const QStringList& arguments)
{
    SetUserSubdirectory(DefaultUserSubdirectory());
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Upper-casing is for matching only; the directory passed on keeps its own case. Example:
        // {"prog", "-dl", "D:/Data"} matches at i = 1 and passes "D:/Data". At i = 2, "D:/DATA"
        // starts with neither sign and is skipped.
        const QString arg = arguments[i].toUpper();
        if (!arg.startsWith(QLatin1Char('-')) && !arg.startsWith(QLatin1Char('/')))
            continue;
        if (QStringView(arg).sliced(1) == QLatin1String("DL") && i + 1 < arguments.size())
            SetDataLocation(arguments[i + 1]);
    }
    DetectLocalInstallation(MarkerFile());
}

QString TDirectoryControl::Combine(const QString& root, std::initializer_list<QString> parts)
{
    QString path = root;
    for (const QString& part : parts) {
        QStringView rest(part);
        // When path already ends in "/", the part's leading "/" characters are dropped. Otherwise
        // one "/" is added unless the part brings its own. Combine("a/", {"//b"}) and Combine("a",
        // {"b"}) both give "a/b".
        if (path.endsWith(Delimiter)) {
            while (rest.startsWith(Delimiter))
                rest = rest.sliced(1);
        } else if (!rest.startsWith(Delimiter)) {
            path += Delimiter;
        }
        path += rest;
    }
    return path;
}

QString TDirectoryControl::dataPath(const QString& name) const
{
    // Before any setter has run the data directory is empty, and "config" comes back as "/config".
    return Combine(m_dataDirectory, {name});
}

QString TDirectoryControl::createdDataPath(const QString& name) const
{
    const QString path = dataPath(name);
    // mkpath also makes missing parents; its result is not checked, and the path is returned
    // either way.
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    return path;
}

QString TDirectoryControl::ConfigDirectory() const
{
    return dataPath(QStringLiteral("config"));
}

QString TDirectoryControl::SettingsFile() const
{
    return Combine(m_dataDirectory, {QStringLiteral("config"), QStringLiteral("Paramora.ini")});
}

QString TDirectoryControl::NetworkSettingsFile() const
{
    return Combine(m_dataDirectory, {QStringLiteral("config"), QStringLiteral("NETWORK.INI")});
}

QString TDirectoryControl::ProjectDirectory() const
{
    return createdDataPath(QStringLiteral("Optimizer Project"));
}

QString TDirectoryControl::ExportDirectory() const
{
    return createdDataPath(QStringLiteral("Export"));
}

QString TDirectoryControl::StrategyDirectory() const
{
    return createdDataPath(QStringLiteral("Optimizer Strategy"));
}

QString TDirectoryControl::SqlDirectory() const
{
    return createdDataPath(QStringLiteral("Optimizer SQL"));
}

QString TDirectoryControl::TempDirectory() const
{
    return createdDataPath(QStringLiteral("temp"));
}

QString TDirectoryControl::SymbolListDirectory() const
{
    return dataPath(QStringLiteral("SymbolList"));
}

QString TDirectoryControl::MediaDirectory() const
{
    return Combine(m_baseDirectory, {QStringLiteral("MEDIA")});
}

QString TDirectoryControl::HelpDirectory() const
{
    return Combine(m_baseDirectory, {QStringLiteral("Help")});
}

QString TDirectoryControl::HelpFile() const
{
    return Combine(m_baseDirectory, {QStringLiteral("Help"), QStringLiteral("help.chm")});
}

QString TDirectoryControl::ParamoraHelpFile() const
{
    return Combine(m_baseDirectory, {QStringLiteral("Help"), QStringLiteral("Paramora.chm")});
}

QString TDirectoryControl::MarkerFile() const
{
    return Combine(m_baseDirectory, {QStringLiteral("database2"), QStringLiteral("holidays.edb")});
}

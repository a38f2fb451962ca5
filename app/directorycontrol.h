#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// Where the program finds its own files (the base directory, the program's
// folder) and keeps the user's files (the data directory). The data
// directory is the folder given with the DL switch, else the base directory
// when a local installation's marker file lies beside the program, else the
// user subdirectory below the documents folder. Written only during start-up
// (ResolveStartup), read-only afterwards. Paths use "/".
class TDirectoryControl final {
public:
    // Per-user subdirectory below the documents folder.
    static QString DefaultUserSubdirectory() { return QStringLiteral("Calderwyn/Quorvanta4"); }

    // Base directory = the program's folder, documents folder = the user's
    // documents location. Needs the application object.
    TDirectoryControl();
    // Explicit folders, for tests; a trailing "/" of the base directory is
    // dropped unless it is the root. An empty documents folder stands for
    // one the system could not give.
    TDirectoryControl(const QString& baseDirectory, const QString& documentsFolder);

    // The process-wide instance, created with the system's folders on first
    // use.
    static TDirectoryControl& Instance();

    QString BaseDirectory() const { return m_baseDirectory; }
    QString DataLocationOverride() const { return m_dataLocationOverride; }
    QString DocumentsFolder() const { return m_documentsFolder; }
    bool OverrideGiven() const { return m_overrideGiven; }
    QString DataDirectory() const { return m_dataDirectory; }
    bool LocalInstallation() const { return m_localInstallation; }
    QString UserSubdirectory() const { return m_userSubdirectory; }

    // Stores name; unless it is blank or the DL switch or a local
    // installation already decided, the data directory becomes the documents
    // folder plus name.
    void SetUserSubdirectory(const QString& name);
    // Unless dir is blank: the override is given and dir, untrimmed, becomes
    // the override and the data directory.
    void SetDataLocation(const QString& dir);
    // When the marker file exists: local installation, and unless the
    // override is given the data directory becomes the base directory.
    void DetectLocalInstallation(const QString& markerPath);

    // The start-up steps: the default user subdirectory, then the DL switch
    // from the arguments (arguments[0] is the program), then the marker file.
    // A switch is "/DL" or "-DL" in any letter case followed by the directory
    // as the next argument; that argument is then examined like any other.
    // The last DL with a non-blank directory wins; a DL without a following
    // argument is ignored.
    void ResolveStartup(const QStringList& arguments);

    // root followed by each part, with exactly one "/" between them.
    static QString Combine(const QString& root, std::initializer_list<QString> parts);

    // Files and directories below the data directory. The ones marked
    // "created" are created with their parents each time they are asked
    // for; a failure to create is not reported (the later file operation
    // fails by itself).
    QString ConfigDirectory() const;
    QString SettingsFile() const; // config/Paramora.ini
    QString NetworkSettingsFile() const; // config/NETWORK.INI
    QString ProjectDirectory() const; // created
    QString ExportDirectory() const; // created
    QString StrategyDirectory() const; // created
    QString SqlDirectory() const; // created
    QString TempDirectory() const; // created
    QString SymbolListDirectory() const;
    // Below the base directory, never created.
    QString MediaDirectory() const;
    QString HelpDirectory() const;
    QString HelpFile() const;
    QString ParamoraHelpFile() const;
    QString MarkerFile() const;

private:
    QString dataPath(const QString& name) const;
    QString createdDataPath(const QString& name) const;

    QString m_baseDirectory;
    QString m_dataLocationOverride;
    QString m_documentsFolder;
    bool m_overrideGiven = false;
    QString m_dataDirectory;
    bool m_localInstallation = false;
    QString m_userSubdirectory;
};

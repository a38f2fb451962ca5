#pragma once

#include <QString>

class TasKeyValueReader;

// The page setup every print uses: margins, orientation, header and footer
// and the colour mode, kept in "pmpage.ini" in the configuration directory
// (a key-value list file). Lengths are in inches. Exactly one of the four
// header choices (and of the four footer choices) is meant to be set; with
// none, nothing is printed there.
//
// Message 1 left at the program's credit line is stored as a marker, so
// that a later wording of the credit line reaches old files too.
class TPagesetupTool final {
public:
    static QString DefaultFileName() { return QStringLiteral("pmpage.ini"); }
    static QString CreditLine() { return QStringLiteral("Printed with Paramora, the trading system optimizer"); }
    static QString CreditMarker() { return QStringLiteral("calderwynquorvantacalderwynquorvanta"); }

    enum class Band { None, TitleTime, Message1, Message2 };

    // The settings (not the directory, file name or page counter).
    struct Settings {
        double MarginTop = 1.0;
        double MarginLeft = 1.0;
        double MarginRight = 1.0;
        double MarginBottom = 1.0;
        bool Portrait = true;
        double HeaderDistance = 0.5;
        bool HeaderNone = false;
        bool HeaderTitle = true;
        bool HeaderM1 = false;
        bool HeaderM2 = false;
        double FooterDistance = 0.5;
        bool FooterNone = false;
        bool FooterTitle = false;
        bool FooterM1 = true;
        bool FooterM2 = false;
        QString Message1 = CreditLine();
        QString Message2;
        bool SmartMode = true;
        bool NormalMode = false;

        Band Header() const;
        Band Footer() const;
        friend bool operator==(const Settings&, const Settings&) = default;
    };

    TPagesetupTool() = default;

    Settings& Values() { return m_settings; }
    const Settings& Values() const { return m_settings; }

    QString Directory() const { return m_directory; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    QString FilePath() const;

    // The first call with a directory makes it the page setup's directory.
    // A missing file leaves the settings as they are; so does one that
    // cannot be read. Returns whether the file was read.
    bool LoadPageSetup(const QString& directory);
    // Writes every setting, whole or not at all; false with *error naming
    // the file and the reason.
    bool SavePageSetup(const QString& directory, QString* error = nullptr);
    void ResetPageSetup() { m_settings = Settings(); }
    void SetPortrait(bool portrait) { m_settings.Portrait = portrait; }

    // The file's text for the settings, and the settings of a file's keys.
    static QString Text(const Settings& settings);
    static Settings Read(const TasKeyValueReader& keys);

private:
    void useDirectory(const QString& directory);

    Settings m_settings;
    QString m_directory;
    QString m_fileName = QStringLiteral("page.ini");
};

/*
 * Turns page setup settings into key-value text and back, and loads or saves them as a file in a
 * directory fixed by the first load or save. Text and Read use the same key names, so reading a
 * saved file's keys gives back the settings written. Message1's credit line passes through its
 * marker in both directions.
 */
#include "tools/pagesetup.h"

#include "engine/valueforms.h"
#include "project/keyvaluelist.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Reads a length with the C locale, so the decimal point is '.' whatever the user's locale; a
// missing or unreadable value gives fallback. The format is built once and shared by every call.
double readLength(const TasKeyValueReader& keys, const QString& name, double fallback)
{
    double value = 0.0;
    static const TasValueFormat format(QLocale::c());
    return format.ReadReal(keys.Get(name), value) ? value : fallback;
}

} // namespace

// When more than one choice is set, the first in the order None, Title, M1, M2 wins; with none set
// the band is None.
TPagesetupTool::Band TPagesetupTool::Settings::Header() const
{
    if (HeaderNone)
        return Band::None;
    if (HeaderTitle)
        return Band::TitleTime;
    if (HeaderM1)
        return Band::Message1;
    return HeaderM2 ? Band::Message2 : Band::None;
}

// Same order as Header(), applied to the footer choices.
TPagesetupTool::Band TPagesetupTool::Settings::Footer() const
{
    if (FooterNone)
        return Band::None;
    if (FooterTitle)
        return Band::TitleTime;
    if (FooterM1)
        return Band::Message1;
    return FooterM2 ? Band::Message2 : Band::None;
}

QString TPagesetupTool::FilePath() const
{
    return QDir(m_directory).filePath(m_fileName);
}

// Only a still-empty directory is replaced, so later calls with another directory are ignored. An
// empty argument leaves it unset for the next call.
void TPagesetupTool::useDirectory(const QString& directory)
{
    if (m_directory.isEmpty())
        m_directory = directory;
}

QString TPagesetupTool::Text(const Settings& s)
{
    TasKeyValueList list;
    auto length = [&list](const char* key, double value) {
        list.SetValue(QLatin1String(key), TasValueFormat::RealToStorage(value));
    };
    length("Margin_Top", s.MarginTop);
    length("Margin_Left", s.MarginLeft);
    length("Margin_Right", s.MarginRight);
    length("Margin_Bottom", s.MarginBottom);
    list.SetBool(QStringLiteral("Portrait"), s.Portrait);
    length("Margin_Header", s.HeaderDistance);
    list.SetBool(QStringLiteral("Header_None"), s.HeaderNone);
    list.SetBool(QStringLiteral("Header_Title"), s.HeaderTitle);
    list.SetBool(QStringLiteral("Header_M1"), s.HeaderM1);
    list.SetBool(QStringLiteral("Header_M2"), s.HeaderM2);
    length("Margin_Footer", s.FooterDistance);
    list.SetBool(QStringLiteral("Footer_None"), s.FooterNone);
    list.SetBool(QStringLiteral("Footer_Title"), s.FooterTitle);
    list.SetBool(QStringLiteral("Footer_M1"), s.FooterM1);
    list.SetBool(QStringLiteral("Footer_M2"), s.FooterM2);
    // The credit line is stored as the marker; any other text is stored as written.
    list.SetValue(QStringLiteral("M1"), s.Message1 == CreditLine() ? CreditMarker() : s.Message1);
    list.SetValue(QStringLiteral("M2"), s.Message2);
    list.SetBool(QStringLiteral("Mode_Smart"), s.SmartMode);
    list.SetBool(QStringLiteral("Mode_Normal"), s.NormalMode);
    return list.Text();
}

TPagesetupTool::Settings TPagesetupTool::Read(const TasKeyValueReader& keys)
{
    // Only the lengths fall back to defaults here. The flags come from KeyValue::ReadBool and the
    // messages from the keys as they are.
    const Settings defaults;
    Settings s;
    s.MarginTop = readLength(keys, QStringLiteral("Margin_Top"), defaults.MarginTop);
    s.MarginLeft = readLength(keys, QStringLiteral("Margin_Left"), defaults.MarginLeft);
    s.MarginRight = readLength(keys, QStringLiteral("Margin_Right"), defaults.MarginRight);
    s.MarginBottom = readLength(keys, QStringLiteral("Margin_Bottom"), defaults.MarginBottom);
    s.Portrait = KeyValue::ReadBool(keys, QStringLiteral("Portrait"));
    s.HeaderDistance = readLength(keys, QStringLiteral("Margin_Header"), defaults.HeaderDistance);
    s.HeaderNone = KeyValue::ReadBool(keys, QStringLiteral("Header_None"));
    s.HeaderTitle = KeyValue::ReadBool(keys, QStringLiteral("Header_Title"));
    s.HeaderM1 = KeyValue::ReadBool(keys, QStringLiteral("Header_M1"));
    s.HeaderM2 = KeyValue::ReadBool(keys, QStringLiteral("Header_M2"));
    s.FooterDistance = readLength(keys, QStringLiteral("Margin_Footer"), defaults.FooterDistance);
    s.FooterNone = KeyValue::ReadBool(keys, QStringLiteral("Footer_None"));
    s.FooterTitle = KeyValue::ReadBool(keys, QStringLiteral("Footer_Title"));
    s.FooterM1 = KeyValue::ReadBool(keys, QStringLiteral("Footer_M1"));
    s.FooterM2 = KeyValue::ReadBool(keys, QStringLiteral("Footer_M2"));
    const QString m1 = keys.Get(QStringLiteral("M1"));
    // Only the exact marker turns back into the current credit line.
    s.Message1 = m1 == CreditMarker() ? CreditLine() : m1;
    s.Message2 = keys.Get(QStringLiteral("M2"));
    s.SmartMode = KeyValue::ReadBool(keys, QStringLiteral("Mode_Smart"));
    s.NormalMode = KeyValue::ReadBool(keys, QStringLiteral("Mode_Normal"));
    return s;
}

bool TPagesetupTool::LoadPageSetup(const QString& directory)
{
    useDirectory(directory);
    // Checked first, so a missing file returns false without touching the settings.
    if (!QFileInfo::exists(FilePath()))
        return false;
    TasKeyValueList list;
    if (!list.LoadFromFile(FilePath()))
        return false;
    // Replaces every setting at once, and only after the whole file was loaded.
    m_settings = Read(list);
    return true;
}

bool TPagesetupTool::SavePageSetup(const QString& directory, QString* error)
{
    useDirectory(directory);
    TasKeyValueList list;
    // The list is filled from the same text that Text() gives, then written to the path joined
    // from the directory and the file name.
    list.SetText(Text(m_settings));
    return list.SaveToFile(FilePath(), error);
}

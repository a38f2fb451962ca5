/*
 * Converts screenshot targets, the tool's settings and the last-used record to and from key-value
 * list files. Targets go through Write and Read on a list, and Load and Save add the file step
 * around them. The two settings types build their lists inline. Each numeric field reads with a
 * fallback taken from a default-constructed instance. Write never emits the FTP password, while
 * Read still accepts one from older files.
 */
#include "tools/screenshottarget.h"

#include "project/fastfileloader.h"
#include "project/fontblock.h"
#include "project/keyvaluelist.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The key names are ASCII literals, so Latin-1 conversion keeps them as written.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Both SaveFontBlock and LoadFontBlock get this same prefix, so the font written is the font read
// back.
const QString FontPrefix = QStringLiteral("Message_Font_");

} // namespace

void TasScreenshotTarget::Write(TasKeyValueList& list) const
{
    list.SetBool(key("Local_File_Enabled"), LocalFileEnabled);
    list.SetValue(key("Local_Path"), LocalPath);
    list.SetBool(key("FTP_Enabled"), FtpEnabled);
    list.SetValue(key("FTP_Server"), FtpServer);
    list.SetValue(key("FTP_Path"), FtpPath);
    list.SetValue(key("FTP_UserID"), FtpUser);
    // FTP_Password is never written: the secret store keeps it.
    list.SetBool(key("FTP_Passive"), FtpPassive);
    list.SetBool(key("Clipboard"), Clipboard);
    list.SetInt(key("File_Format"), FileFormat);
    list.SetInt(key("File_Name_Type"), FileNameType);
    list.SetValue(key("File_Name_Prefix"), FileNamePrefix);
    list.SetInt(key("File_Suffix_Type"), FileSuffixType);
    list.SetInt(key("File_AutoNumber_Next"), AutoNumberNext);
    list.SetInt(key("File_AutoNumber_Digits"), AutoNumberDigits);
    list.SetBool(key("Message_Enabled"), MessageEnabled);
    list.SetBool(key("Message_DateTime"), MessageDateTime);
    list.SetBool(key("Message_Filename"), MessageFilename);
    list.SetBool(key("Message_ServerStatus"), MessageServerStatus);
    list.SetBool(key("Message_Text"), MessageText);
    list.SetValue(key("Message_TextString"), MessageTextString);
    list.SetInt(key("Message_Color"), MessageColor);
    // An empty font name stands for the system default, so no font keys are written for it.
    if (!MessageFont.name.isEmpty())
        KeyValue::SaveFontBlock(MessageFont, FontPrefix, list);
}

TasScreenshotTarget TasScreenshotTarget::Read(const TasKeyValueReader& keys)
{
    // A default target supplies each number's fallback: a missing File_Format reads as PNG and a
    // missing digit count as 3.
    const TasScreenshotTarget d;
    TasScreenshotTarget t;
    t.LocalFileEnabled = KeyValue::ReadBool(keys, key("Local_File_Enabled"));
    t.LocalPath = keys.Get(key("Local_Path"));
    t.FtpEnabled = KeyValue::ReadBool(keys, key("FTP_Enabled"));
    t.FtpServer = keys.Get(key("FTP_Server"));
    t.FtpPath = keys.Get(key("FTP_Path"));
    t.FtpUser = keys.Get(key("FTP_UserID"));
    // A legacy password is taken if present. Write skips it, so saving the target again removes it
    // from the file.
    t.FtpPassword = keys.Get(key("FTP_Password"));
    t.FtpPassive = KeyValue::ReadBool(keys, key("FTP_Passive"));
    t.Clipboard = KeyValue::ReadBool(keys, key("Clipboard"));
    t.FileFormat = KeyValue::ReadInt(keys, key("File_Format"), d.FileFormat);
    t.FileNameType = KeyValue::ReadInt(keys, key("File_Name_Type"), d.FileNameType);
    t.FileNamePrefix = keys.Get(key("File_Name_Prefix"));
    t.FileSuffixType = KeyValue::ReadInt(keys, key("File_Suffix_Type"), d.FileSuffixType);
    t.AutoNumberNext = KeyValue::ReadInt64(keys, key("File_AutoNumber_Next"), d.AutoNumberNext);
    t.AutoNumberDigits = KeyValue::ReadInt(keys, key("File_AutoNumber_Digits"), d.AutoNumberDigits);
    t.MessageEnabled = KeyValue::ReadBool(keys, key("Message_Enabled"));
    t.MessageDateTime = KeyValue::ReadBool(keys, key("Message_DateTime"));
    t.MessageFilename = KeyValue::ReadBool(keys, key("Message_Filename"));
    t.MessageServerStatus = KeyValue::ReadBool(keys, key("Message_ServerStatus"));
    t.MessageText = KeyValue::ReadBool(keys, key("Message_Text"));
    t.MessageTextString = keys.Get(key("Message_TextString"));
    t.MessageColor = KeyValue::ReadInt(keys, key("Message_Color"), d.MessageColor);
    KeyValue::LoadFontBlock(keys, FontPrefix, t.MessageFont);
    return t;
}

TasScreenshotTarget TasScreenshotTarget::Load(const QString& path, bool* found)
{
    // *found is set before either return, so a caller can tell a missing file from one whose
    // values equal the defaults.
    const bool exists = QFileInfo(path).isFile();
    if (found)
        *found = exists;
    if (!exists)
        return TasScreenshotTarget();
    return Read(TasFastFileLoader::FromFile(path));
}

bool TasScreenshotTarget::Save(const QString& path, QString* error) const
{
    TasKeyValueList list;
    Write(list);
    return list.SaveToFile(path, error);
}

TasScreenshotSettings TasScreenshotSettings::Load(const QString& configDirectory)
{
    const TasScreenshotSettings d;
    TasScreenshotSettings s;
    TasKeyValueList list;
    // A settings file that cannot be loaded leaves every field at its default rather than failing.
    if (!list.LoadFromFile(QDir(configDirectory).filePath(FileName())))
        return s;
    s.TargetType = KeyValue::ReadInt(list, key("Target_Type"), d.TargetType);
    s.TargetUserDefined = list.Get(key("Target_UserDefined"));
    s.PlaySound = KeyValue::ReadBool(list, key("OnCompletion_PlaySound"));
    s.SoundFile = list.Get(key("OnCompletion_PlaySound_File"));
    s.OnCaptureType = KeyValue::ReadInt(list, key("OnCapture_Type"), d.OnCaptureType);
    s.CaptureType = KeyValue::ReadInt(list, key("Capture_Type"), d.CaptureType);
    // ReadBool gets no default here, so an absent value is detected first and ShowError keeps its
    // default of true.
    s.ShowError = list.Get(key("ShowError")).isEmpty() ? d.ShowError : KeyValue::ReadBool(list, key("ShowError"));
    return s;
}

bool TasScreenshotSettings::Save(const QString& configDirectory, QString* error) const
{
    TasKeyValueList list;
    list.SetInt(key("Target_Type"), TargetType);
    list.SetValue(key("Target_UserDefined"), TargetUserDefined);
    list.SetBool(key("OnCompletion_PlaySound"), PlaySound);
    list.SetValue(key("OnCompletion_PlaySound_File"), SoundFile);
    list.SetInt(key("OnCapture_Type"), OnCaptureType);
    list.SetInt(key("Capture_Type"), CaptureType);
    list.SetBool(key("ShowError"), ShowError);
    // The configuration directory may not exist yet on the first save, so it is created before
    // writing.
    QDir().mkpath(configDirectory);
    return list.SaveToFile(QDir(configDirectory).filePath(FileName()), error);
}

TasScreenshotLastUsed TasScreenshotLastUsed::Load(const QString& configDirectory)
{
    TasScreenshotLastUsed u;
    TasKeyValueList list;
    if (!list.LoadFromFile(QDir(configDirectory).filePath(FileName())))
        return u;
    u.Target = list.Get(key("LastUsed_Target"));
    // The new record's desktop type is the fallback for a missing capture type.
    u.CaptureType = KeyValue::ReadInt(list, key("LastUsed_CaptureType"), u.CaptureType);
    return u;
}

bool TasScreenshotLastUsed::Save(const QString& configDirectory, QString* error) const
{
    TasKeyValueList list;
    list.SetValue(key("LastUsed_Target"), Target);
    list.SetInt(key("LastUsed_CaptureType"), CaptureType);
    QDir().mkpath(configDirectory);
    return list.SaveToFile(QDir(configDirectory).filePath(FileName()), error);
}

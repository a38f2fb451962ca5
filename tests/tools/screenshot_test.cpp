/*
 * Tests the screenshot tool layer by layer. The pure ScreenshotRules functions turn a target and
 * settings into file names, capture rectangles, caption lines, target paths, FTP URLs and sound
 * paths. TasScreenshotTarget, TasScreenshotSettings and TasScreenshotLastUsed round-trip through
 * files. TasScreenshotTargets splits FTP passwords off into a secret store. TasScreenshotDelivery
 * is driven end to end through MakePlan then Deliver, with a scripted dialog that records every
 * question and answers it, and with an injected uploader in place of the network.
 */
#include "tools/screenshotdelivery.h"
#include "tools/screenshotrules.h"
#include "tools/screenshottarget.h"
#include "tools/screenshottargets.h"
#include "tools/secretstore.h"

#include "project/keyvaluelist.h"
#include "tests/support/testsupport.h"
#include "ui/messagedialog.h"
#include "ui/scriptedmessagedialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace ScreenshotRules;

// A fixed moment, so date-time suffixes and caption lines come out the same on every run.
const QDateTime Noon(QDate(2026, 3, 4), QTime(12, 5, 9));

TEST(ScreenshotRules, RunningNumberSevenWithThreeDigitsGives007ThenEight)
{
    TasScreenshotTarget t;
    t.FileNameType = TasScreenshotTarget::NameFixedPrefix;
    t.FileNamePrefix = "Shot";
    t.FileSuffixType = TasScreenshotTarget::SuffixNumber;
    t.AutoNumberNext = 7;
    t.AutoNumberDigits = 3;
    qint64 next = -1;
    // The next number comes back through the out-parameter for the caller to persist. The caption
    // is not used when the name type is a fixed prefix.
    EXPECT_EQ(FileName(t, "ignored", Noon, &next), "Shot007.png");
    EXPECT_EQ(next, 8);
    EXPECT_EQ(t.AutoNumberNext, 7) << "the target itself is not changed";
    // Digits only pad, so 1234 keeps all four.
    EXPECT_EQ(NumberSuffix(1234, 3), "1234") << "digits are a minimum";
    EXPECT_EQ(NumberSuffix(0, 1), "0");
}

// The desktop spans from -1920 to 1920 and the second monitor lies left of the first. Capture
// types -1, -2 and -3 pick monitors 1 to 3.
TEST(ScreenshotRules, MonitorThreeOnTwoMonitorsFallsBackToTheDesktop)
{
    Geometry g;
    g.Desktop = QRect(-1920, 0, 3840, 1080);
    g.Monitors = { QRect(0, 0, 1920, 1080), QRect(-1920, 0, 1920, 1080) };
    g.WindowFrame = QRect(100, 100, 400, 300);
    g.WindowClient = QRect(105, 130, 390, 265);
    EXPECT_EQ(EffectiveCaptureType(-3, 2), TasScreenshotSettings::CaptureDesktop);
    // With only two monitors, monitor 3 falls back to the whole desktop, shifted so its left edge
    // is x 0.
    EXPECT_EQ(CaptureRect(-3, g), QRect(0, 0, 3840, 1080));
    EXPECT_EQ(EffectiveCaptureType(-2, 2), -2);
    EXPECT_EQ(CaptureRect(-2, g), QRect(0, 0, 1920, 1080)) << "monitor 2 starts at the desktop's left";
    // Rectangles are moved by the desktop's 1920 offset: monitor 1 at x 0 becomes 1920, and the
    // window frame at 100 becomes 2020.
    EXPECT_EQ(CaptureRect(-1, g), QRect(1920, 0, 1920, 1080));
    EXPECT_EQ(CaptureRect(TasScreenshotSettings::CaptureWindow, g), QRect(2020, 100, 400, 300));
    EXPECT_EQ(CaptureRect(TasScreenshotSettings::CaptureClient, g), QRect(2025, 130, 390, 265));
    // Type 0 means the last used type. That type is kept while its monitor exists, otherwise 1 is
    // used, as it is for a last used 0 and for an unknown 9.
    EXPECT_EQ(EffectiveCaptureType(0, 2, -2), -2) << "last used";
    EXPECT_EQ(EffectiveCaptureType(0, 1, -2), 1) << "last used, monitor gone";
    EXPECT_EQ(EffectiveCaptureType(0, 1, 0), 1);
    EXPECT_EQ(EffectiveCaptureType(9, 1), 1);
}

TEST(ScreenshotRules, FileNamesFromCaptionsAreSanitisedAndSuffixed)
{
    TasScreenshotTarget t;
    // Slashes, backslashes, colons, wildcard characters, quotes and control characters each become
    // one underscore, and leading dots are dropped. So no caption can climb out of the folder or
    // form a name the file system refuses.
    EXPECT_EQ(FileName(t, "../../etc/passwd", Noon), "_.._etc_passwd.png");
    EXPECT_EQ(FileName(t, "C:\\x:y*?<>|\"", Noon), "C__x_y______.png");
    // Trimming spaces and dots leaves nothing here, so the default prefix is used.
    EXPECT_EQ(FileName(t, " .. ", Noon), "Screenshot.png") << "nothing left: the default prefix";
    EXPECT_EQ(FileName(t, QString("a\nb\tc"), Noon), "a_b_c.png");
    t.FileSuffixType = TasScreenshotTarget::SuffixDateTime;
    t.FileFormat = TasScreenshotTarget::Jpeg;
    // The date-time suffix is the date and time as digits, each group after an underscore.
    EXPECT_EQ(FileName(t, "Paramora", Noon), "Paramora_20260304_120509.jpg");
    t.FileFormat = 7;
    t.FileSuffixType = TasScreenshotTarget::SuffixNone;
    EXPECT_EQ(FileName(t, "Paramora", Noon), "Paramora.") << "an unknown format has no extension";
    EXPECT_EQ(Extension(0), "gif");
    EXPECT_EQ(Extension(3), "bmp");
    // Long captions are cut to 120 characters.
    EXPECT_EQ(SanitizeFileName(QString(300, 'a')).size(), 120);
}

TEST(ScreenshotRules, CaptionLinesByTheirOptions)
{
    TasScreenshotTarget t;
    t.MessageDateTime = true;
    t.MessageText = true;
    t.MessageTextString = "Run 12";
    // MessageEnabled gates all caption lines, whatever the other flags say.
    EXPECT_TRUE(CaptionLines(t, Noon, "a.png").isEmpty()) << "captions off";
    t.MessageEnabled = true;
    EXPECT_EQ(CaptionLines(t, Noon, "a.png"), QStringList({ CaptionDateTime(Noon), "Run 12" }));
    t.MessageFilename = true;
    // The file name joins the date line with " | " rather than taking a line of its own.
    EXPECT_EQ(CaptionLines(t, Noon, "a.png"), QStringList({ CaptionDateTime(Noon) + " | a.png", "Run 12" }));
    t.MessageDateTime = false;
    t.MessageText = false;
    EXPECT_EQ(CaptionLines(t, Noon, "a.png"), QStringList({ "a.png" })) << "only the file name: one line";
}

TEST(ScreenshotRules, TargetPathsStayInTheTargetsDirectory)
{
    QTemporaryDir dir;
    // An empty name maps to Default inside the directory.
    EXPECT_EQ(TargetPath(dir.path(), ""), QDir(dir.path()).filePath("Default"));
    EXPECT_EQ(TargetPath(dir.path(), "Web"), QDir(dir.path()).filePath("Web"));
    // Any name that is "..", holds a separator of either kind, is absolute or holds a control
    // character gives an empty path, which callers must treat as refused.
    EXPECT_TRUE(TargetPath(dir.path(), "..").isEmpty());
    EXPECT_TRUE(TargetPath(dir.path(), "../x").isEmpty());
    EXPECT_TRUE(TargetPath(dir.path(), "a/b").isEmpty());
    EXPECT_TRUE(TargetPath(dir.path(), "a\\b").isEmpty());
    EXPECT_TRUE(TargetPath(dir.path(), "/etc/passwd").isEmpty());
    EXPECT_TRUE(TargetPath(dir.path(), QString("a\nb")).isEmpty());

    TasScreenshotSettings s;
    TasScreenshotLastUsed used;
    used.Target = "Web";
    // With the default target type, the last used target is ignored.
    EXPECT_EQ(TargetName(s, used), "Default");
    s.TargetType = TasScreenshotSettings::TargetLastUsed;
    EXPECT_EQ(TargetName(s, used), "Web");
    s.TargetType = TasScreenshotSettings::TargetUser;
    EXPECT_EQ(TargetName(s, used), "Default") << "an empty name becomes Default";
    s.TargetUserDefined = "Mine";
    EXPECT_EQ(TargetName(s, used), "Mine");
}

TEST(ScreenshotRules, PopupListsDefaultFirstAndNeitherReservedNameAgain)
{
    // Default comes first, then an empty entry, then the rest sorted without regard to case. Names
    // equal to Default or Current in any case are dropped, so neither appears twice.
    EXPECT_EQ(PopupTargets({ "zeta", "current", "DEFAULT", "Alpha", "Current", "beta" }),
        QStringList({ "Default", "", "Alpha", "beta", "zeta" }));
}

TEST(ScreenshotRules, ChecksBeforeSaving)
{
    TasScreenshotTarget t;
    // Checks run in the order the messages show, and only the first failure is reported. An empty
    // string means the target passes.
    EXPECT_EQ(CheckTarget(t), "Local File - Path is blank");
    t.LocalPath = "/tmp";
    EXPECT_EQ(CheckTarget(t), "");
    t.FtpEnabled = true;
    EXPECT_EQ(CheckTarget(t), "FTP Site - Server is blank");
    t.FtpServer = "ftp.example.org";
    t.FileNameType = TasScreenshotTarget::NameFixedPrefix;
    t.FileNamePrefix = " ";
    // A prefix of only spaces counts as blank.
    EXPECT_EQ(CheckTarget(t), "File Name - Fixed Prefix is blank");
    t.FileNamePrefix = "x";
    t.FileSuffixType = TasScreenshotTarget::SuffixNumber;
    t.AutoNumberDigits = 0;
    EXPECT_EQ(CheckTarget(t), "File Suffix - Auto Number Digits must be greater than 0");
    TasScreenshotSettings s;
    s.TargetType = TasScreenshotSettings::TargetUser;
    EXPECT_EQ(CheckSettings(s), "User Defined Target is blank");
    s.TargetUserDefined = "x";
    s.PlaySound = true;
    EXPECT_EQ(CheckSettings(s), "Sound file is blank");
}

TEST(ScreenshotRules, FtpUrlsEncodeTheirPartsAndRefuseOddServers)
{
    // The server keeps its port, the path is reduced to clean segments between single slashes, and
    // spaces and # in the file name are percent-encoded.
    EXPECT_EQ(FtpUrl("127.0.0.1:2121", "/pub/shots/", "a b.png"), "ftp://127.0.0.1:2121/pub/shots/a%20b.png");
    // "." and ".." segments are dropped rather than followed.
    EXPECT_EQ(FtpUrl("h", "../x/./y", "f.png"), "ftp://h/x/y/f.png");
    EXPECT_EQ(FtpUrl("h", "", "f#1.png"), "ftp://h/f%231.png");
    // A server holding user info, a path or only blanks gives an empty URL, so no upload is tried.
    EXPECT_TRUE(FtpUrl("user@h", "", "f").isEmpty());
    EXPECT_TRUE(FtpUrl("h/x", "", "f").isEmpty());
    EXPECT_TRUE(FtpUrl(" ", "", "f").isEmpty());
}

TEST(ScreenshotTarget, FieldsReadBackAndMissingNumbersTakeDefaults)
{
    QTemporaryDir dir;
    TasScreenshotTarget t;
    t.LocalPath = dir.filePath("out");
    t.FtpEnabled = true;
    t.FtpServer = "ftp.example.org";
    t.FtpPath = "pub";
    t.FtpUser = "anna";
    t.FtpPassive = true;
    t.Clipboard = true;
    t.FileFormat = TasScreenshotTarget::Bmp;
    t.FileNameType = 1;
    t.FileNamePrefix = "Shot";
    t.FileSuffixType = 2;
    t.AutoNumberNext = 41;
    t.AutoNumberDigits = 5;
    t.MessageEnabled = t.MessageDateTime = t.MessageFilename = t.MessageText = true;
    t.MessageServerStatus = false;
    t.MessageTextString = "hello = world";
    t.MessageColor = 255;
    t.MessageFont.name = "DejaVu Sans";
    t.MessageFont.size = 11;
    t.MessageFont.bold = true;
    const QString path = dir.filePath("Web");
    ASSERT_TRUE(t.Save(path));
    bool found = false;
    // Every field set above must survive Save and Load, as the equality shows. found reports that
    // the file existed.
    EXPECT_EQ(TasScreenshotTarget::Load(path, &found), t);
    EXPECT_TRUE(found);

    TasKeyValueList empty;
    // Reading an empty list gives the defaults each field falls back to when its key is missing.
    const TasScreenshotTarget d = TasScreenshotTarget::Read(empty);
    EXPECT_EQ(d.FileFormat, 1);
    EXPECT_EQ(d.FileNameType, 0);
    EXPECT_EQ(d.FileSuffixType, 0);
    EXPECT_EQ(d.AutoNumberNext, 1);
    EXPECT_EQ(d.AutoNumberDigits, 3);
    EXPECT_EQ(d.MessageColor, 16777215);
    EXPECT_FALSE(d.LocalFileEnabled) << "booleans: only 1 is true";
}

TEST(ScreenshotTarget, ThePasswordIsNeverWrittenButALegacyPlainValueIsRead)
{
    QTemporaryDir dir;
    TasScreenshotTarget t;
    t.FtpServer = "h";
    t.FtpPassword = "s3cret-Pw";
    ASSERT_TRUE(t.Save(dir.filePath("T")));
    // Save leaves the password out of the file, so a loaded target has none.
    EXPECT_FALSE(pmtest::ReadFile(dir.filePath("T")).contains("s3cret-Pw"));
    EXPECT_TRUE(TasScreenshotTarget::Load(dir.filePath("T")).FtpPassword.isEmpty());
    // A file that still holds an FTP_Password line, in CRLF text, is read so that older targets
    // keep their password.
    ASSERT_TRUE(pmtest::WriteFile(dir.filePath("Old"), "FTP_Server=h\r\nFTP_Password=plain1\r\n"));
    EXPECT_EQ(TasScreenshotTarget::Load(dir.filePath("Old")).FtpPassword, "plain1");
}

TEST(ScreenshotSettings, SettingsAndLastUsedReadBack)
{
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    // A missing file yields the default settings rather than an error.
    EXPECT_EQ(TasScreenshotSettings::Load(config), TasScreenshotSettings()) << "no file: the defaults";
    TasScreenshotSettings s;
    s.TargetType = 2;
    s.TargetUserDefined = "Web";
    s.PlaySound = true;
    s.SoundFile = "done.wav";
    s.OnCaptureType = 1;
    s.CaptureType = -2;
    s.ShowError = false;
    ASSERT_TRUE(s.Save(config));
    EXPECT_EQ(TasScreenshotSettings::Load(config), s);
    // Settings land in screenshot.ini inside the config folder, as CRLF lines with booleans
    // written as 0 or 1 and negative capture types kept as signed numbers.
    const QByteArray text = pmtest::ReadFile(QDir(config).filePath("screenshot.ini"));
    EXPECT_TRUE(text.contains("Capture_Type=-2\r\n"));
    EXPECT_TRUE(text.contains("ShowError=0\r\n"));

    TasScreenshotLastUsed used;
    used.Target = "Web";
    used.CaptureType = 3;
    ASSERT_TRUE(used.Save(config));
    const TasScreenshotLastUsed back = TasScreenshotLastUsed::Load(config);
    EXPECT_EQ(back.Target, "Web");
    EXPECT_EQ(back.CaptureType, 3);
}

TEST(ScreenshotTargets, PasswordsGoToTheSecretStoreAndARefusalSaysSo)
{
    QTemporaryDir dir;
    TasMemorySecretStore secrets;
    TasScreenshotTargets targets(dir.filePath("targets"), &secrets, dir.filePath("pictures"));
    // EnsureDefault creates the Default target with the pictures folder given to the constructor
    // as its local path.
    targets.EnsureDefault();
    bool found = false;
    EXPECT_EQ(targets.Load("Default", &found).LocalPath, dir.filePath("pictures"));
    EXPECT_TRUE(found);
    // Only Default and the empty entry are listed before any other target exists.
    EXPECT_EQ(targets.PopupNames(), QStringList({ "Default", "" }));

    TasScreenshotTarget t = targets.NewTarget();
    t.FtpEnabled = true;
    t.FtpServer = "h";
    t.FtpUser = "u";
    t.FtpPassword = "pw-in-store";
    QString error;
    QString passwordMessage;
    ASSERT_TRUE(targets.Save("Web", t, &error, &passwordMessage)) << error.toStdString();
    EXPECT_TRUE(passwordMessage.isEmpty());
    // Load fills the password in from the store, while LoadFile shows what the file itself holds.
    EXPECT_EQ(targets.Load("Web").FtpPassword, "pw-in-store");
    EXPECT_TRUE(targets.LoadFile("Web").FtpPassword.isEmpty());
    // The name goes through the same path check as TargetPath, so it cannot leave the targets
    // folder.
    EXPECT_FALSE(targets.Save("../escape", t, &error));

    // With the store refusing, Save still writes the target and reports the password's fate
    // through passwordMessage, without putting it into the file.
    secrets.SetAvailable(false);
    t.FtpPassword = "other";
    ASSERT_TRUE(targets.Save("Web2", t, &error, &passwordMessage)) << "the file is still written";
    EXPECT_TRUE(passwordMessage.contains("not stored")) << passwordMessage.toStdString();
    EXPECT_TRUE(passwordMessage.contains("no desktop secret store"));
    EXPECT_FALSE(pmtest::ReadFile(dir.filePath("targets/Web2")).contains("other"));
}

// Where no desktop secret store runs (the test's environment has no
// session bus), storing is refused with a message that says so, and
// nothing is written in its place.
TEST(ScreenshotTargets, TheDesktopStoreRefusesWhereNoneRuns)
{
    // A running session bus might reach a real secret store, so the refusal could not be tested
    // here.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus runs here; a secret store may answer";
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // HOME is moved to a temporary folder, so any file the store wrote would be found by the scan
    // below.
    qputenv("HOME", home.path().toUtf8()); // a plain-text fallback would land here
    auto store = TasSecretStore::Desktop(8000);
    QString message;
    EXPECT_FALSE(store->Store("ftp://u@h", "never-in-clear", &message));
    // HOME is restored before any expectation, so a failing check cannot leave it pointing at the
    // temporary folder.
    qputenv("HOME", oldHome);
    EXPECT_TRUE(message.startsWith("The FTP password was not stored: no desktop secret store"))
        << message.toStdString();
    EXPECT_FALSE(message.contains("never-in-clear"));
    // Every file under the temporary home, hidden ones included, is searched for the password.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(pmtest::ReadFile(it.next()).contains("never-in-clear")) << it.filePath().toStdString();
}

TEST(ScreenshotDelivery, RunningNumberPersistsAndLastUsedIsWritten)
{
    QTemporaryDir dir;
    // A null secret store is accepted when no password is involved.
    TasScreenshotTargets targets(dir.filePath("config/targets"), nullptr, dir.filePath("pictures"));
    TasScreenshotTarget t = targets.NewTarget();
    t.FileNameType = 1;
    t.FileSuffixType = 2;
    t.AutoNumberNext = 7;
    ASSERT_TRUE(targets.Save("Numbered", t));
    // A null dialog is accepted as well; nothing here needs to ask the user.
    TasScreenshotDelivery delivery({ dir.filePath("config"), dir.filePath("temp") }, nullptr);
    const auto plan
        = TasScreenshotDelivery::MakePlan(targets.PathOf("Numbered"), targets.Load("Numbered"), -1, "caption", Noon);
    // With a fixed-prefix name type and a number suffix, the name comes from the target's prefix
    // and counter, and the caption is not used.
    EXPECT_EQ(plan.FileName, "Screenshot007.png");
    const auto result = delivery.Deliver(plan, "PNGBYTES");
    EXPECT_TRUE(result.Errors.isEmpty()) << result.Errors.join("; ").toStdString();
    EXPECT_EQ(result.LocalFile, dir.filePath("pictures/Screenshot007.png"));
    EXPECT_EQ(pmtest::ReadFile(result.LocalFile), "PNGBYTES");
    // Deliver advances the counter in the target file from 7 to 8.
    EXPECT_EQ(targets.Load("Numbered").AutoNumberNext, 8);
    // The last used record names the target by its file name and keeps the capture type given to
    // MakePlan.
    const TasScreenshotLastUsed used = TasScreenshotLastUsed::Load(dir.filePath("config"));
    EXPECT_EQ(used.Target, "Numbered");
    EXPECT_EQ(used.CaptureType, -1);
}

// Settings that cannot be written (here a file stands where their folder
// should be) do not stop the picture, and the user is told of each.
TEST(ScreenshotDelivery, UnwritableSettingsAndRunningNumberAreToldAndThePictureIsSaved)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TasScreenshotTarget t;
    t.LocalPath = dir.filePath("pictures");
    t.FileNameType = 1;
    t.FileSuffixType = 2;
    t.AutoNumberNext = 7;
    TasScriptedMessageDialog messages;
    // The config folder is the plain file "blocked", so neither the last used record nor the
    // target's counter can be written.
    TasScreenshotDelivery delivery({ dir.filePath("blocked"), dir.filePath("temp") }, &messages);
    const auto plan = TasScreenshotDelivery::MakePlan(dir.filePath("blocked/Numbered"), t, 1, "Win", Noon);
    const auto result = delivery.Deliver(plan, "PNGBYTES");
    EXPECT_EQ(pmtest::ReadFile(result.LocalFile), "PNGBYTES");
    // The first error concerns the last used file and the second the target's counter. Each is
    // also shown as its own message.
    ASSERT_EQ(result.Errors.size(), 2) << result.Errors.join("; ").toStdString();
    EXPECT_TRUE(result.Errors[0].contains("screenshot_update.ini")) << result.Errors[0].toStdString();
    EXPECT_TRUE(result.Errors[1].contains("Numbered")) << result.Errors[1].toStdString();
    ASSERT_EQ(messages.Questions().size(), 2);
    EXPECT_EQ(messages.Questions()[0].Text, result.Errors[0]);
}

TEST(ScreenshotDelivery, AnExistingFileIsOverwrittenOnlyWhenTheUserSaysSo)
{
    QTemporaryDir dir;
    TasScreenshotTarget t;
    t.LocalPath = dir.filePath("pictures/deep/er");
    TasScriptedMessageDialog messages;
    TasScreenshotDelivery delivery({ dir.filePath("config"), dir.filePath("temp") }, &messages);
    const auto plan = TasScreenshotDelivery::MakePlan(QString(), t, 1, "Win", Noon);
    // Missing parent folders of the local path are created.
    EXPECT_FALSE(delivery.Deliver(plan, "one").LocalFile.isEmpty()) << "parents are created";
    messages.Answer(MessageResult::No);
    // Answering No keeps the old file and reports no local file.
    EXPECT_TRUE(delivery.Deliver(plan, "two").LocalFile.isEmpty());
    ASSERT_EQ(messages.Questions().size(), 1);
    EXPECT_EQ(messages.Questions()[0].Text, "Local screenshot file exists. Overwrite?");
    EXPECT_EQ(pmtest::ReadFile(dir.filePath("pictures/deep/er/Win.png")), "one");
    // With errors hidden, the question is not asked either, and the file is replaced.
    delivery.SetShowError(false);
    EXPECT_FALSE(delivery.Deliver(plan, "three").LocalFile.isEmpty()) << "quietly overwritten";
    EXPECT_EQ(messages.Questions().size(), 1);
    EXPECT_EQ(pmtest::ReadFile(dir.filePath("pictures/deep/er/Win.png")), "three");
}

TEST(ScreenshotDelivery, AFailedUploadDoesNotStopTheLocalFileAndIsQuietWhenAsked)
{
    QTemporaryDir dir;
    TasScreenshotTarget t;
    t.LocalPath = dir.filePath("pictures");
    t.FtpEnabled = true;
    t.FtpServer = "h";
    TasScriptedMessageDialog messages;
    TasScreenshotDelivery delivery({ dir.filePath("config"), dir.filePath("temp") }, &messages);
    QString seenTemp;
    // The uploader stands in for the network. It sees the URL built from the server and file name,
    // and the bytes. It records which files wait in temp while it runs, then fails with a reason.
    delivery.SetUploader([&](const QString& url, const TasScreenshotTarget&, const QByteArray& bytes, QString* error) {
        EXPECT_EQ(url, "ftp://h/Win.png");
        EXPECT_EQ(bytes, "data");
        seenTemp = QDir(dir.filePath("temp")).entryList(QDir::Files).join(",");
        *error = "refused";
        return false;
    });
    const auto plan = TasScreenshotDelivery::MakePlan(QString(), t, 1, "Win", Noon);
    const auto result = delivery.Deliver(plan, "data");
    EXPECT_FALSE(result.LocalFile.isEmpty());
    EXPECT_FALSE(result.Uploaded);
    EXPECT_EQ(seenTemp, "Win.png") << "the picture waits in temp during the upload";
    EXPECT_TRUE(QDir(dir.filePath("temp")).entryList(QDir::Files).isEmpty()) << "and is deleted after it";
    ASSERT_EQ(messages.Questions().size(), 1);
    EXPECT_EQ(messages.Questions()[0].Text, "FTP error encountered");
    // The shown message has only the headline, while the result's error also carries the
    // uploader's reason.
    EXPECT_EQ(result.Errors, QStringList({ "FTP error encountered: refused" }));
    delivery.SetShowError(false);
    // Removing the local copy keeps the overwrite question out, so only the upload could have
    // asked.
    QFile::remove(result.LocalFile);
    delivery.Deliver(plan, "data");
    EXPECT_EQ(messages.Questions().size(), 1) << "quiet";
}

} // namespace

namespace {

TEST(ScreenshotRules, SoundFilesAreLookedUpInMedia)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("MEDIA"));
    ASSERT_TRUE(pmtest::WriteFile(dir.filePath("MEDIA/done.wav"), "RIFF"));
    // A bare file name is looked for in the media folder, and an absolute path is taken as it is
    // even without one.
    EXPECT_EQ(ScreenshotRules::ResolveSoundFile("done.wav", dir.filePath("MEDIA")), dir.filePath("MEDIA/done.wav"));
    EXPECT_EQ(ScreenshotRules::ResolveSoundFile(dir.filePath("MEDIA/done.wav"), ""), dir.filePath("MEDIA/done.wav"));
    EXPECT_TRUE(ScreenshotRules::ResolveSoundFile("missing.wav", dir.filePath("MEDIA")).isEmpty());
    // A relative name that climbs out of the media folder resolves to nothing, like a missing or
    // empty name.
    EXPECT_TRUE(ScreenshotRules::ResolveSoundFile("../MEDIA/done.wav", dir.filePath("MEDIA")).isEmpty());
    EXPECT_TRUE(ScreenshotRules::ResolveSoundFile("", dir.filePath("MEDIA")).isEmpty());
}

} // namespace

/*
 * Tests the screenshot tool's settings window, target editor, confirmation window, capture path
 * and picture encoding. The fixture builds the tool over a temporary directory with config, temp,
 * media and pictures folders. It also passes a scripted message dialog, which records each
 * question and gives scripted answers, and an in-memory secret store that tests can switch off.
 * Most captures use CaptureFrom with a painted desktop picture and a fixed two-monitor geometry.
 * The tests then check the files written, the saved settings and target files, and the questions
 * asked. One test grabs the real settings window from the screen.
 */
#include "tests/support/screenshots.h"
#include "tests/support/testsupport.h"

#include "gui/tools/screenshotforms.h"
#include "gui/tools/screenshotpicture.h"
#include "gui/tools/screenshottool.h"
#include "tools/screenshottargets.h"
#include "tools/secretstore.h"
#include "ui/scriptedmessagedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A two-monitor desktop: monitor 1 on the right, monitor 2 on the left.
ScreenshotRules::Geometry twoMonitors()
{
    // The desktop spans x from -200 to 200, so it is 400 wide. Monitor 1 covers x 0 to 200 and
    // monitor 2 covers x -200 to 0. The window frame and client rectangles use the same desktop
    // coordinates, with the client inside the frame.
    ScreenshotRules::Geometry g;
    g.Desktop = QRect(-200, 0, 400, 150);
    g.Monitors = { QRect(0, 0, 200, 150), QRect(-200, 0, 200, 150) };
    g.WindowFrame = QRect(20, 20, 100, 60);
    g.WindowClient = QRect(25, 40, 90, 35);
    return g;
}

// The picture is indexed from 0 while the desktop starts at x -200, so every desktop x is shifted
// by 200. Monitor 1 (desktop x 0) is painted from picture x 200, and the window frame at desktop
// (20, 20) is painted at (220, 20). The dark blue that is left is monitor 2, so a pixel's colour
// tells which part of the desktop a saved file holds.
QImage desktopPicture()
{
    QImage image(400, 150, QImage::Format_RGB888);
    image.fill(Qt::darkBlue);
    QPainter painter(&image);
    painter.fillRect(QRect(200, 0, 200, 150), Qt::darkGreen); // monitor 1
    painter.fillRect(QRect(220, 20, 100, 60), Qt::gray); // the window
    return image;
}

// gtest builds a new fixture for each test, so each test gets a fresh temporary directory and no
// settings, targets or pictures carry over.
class ScreenshotTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the store is moved into the tool, because after
        // std::move the unique_ptr is empty; tests use m_secrets to switch the store off.
        auto secrets = std::make_unique<TasMemorySecretStore>();
        m_secrets = secrets.get();
        TasScreenshotTool::Paths paths;
        paths.Config = m_dir.filePath("config");
        paths.Temp = m_dir.filePath("temp");
        // Media is where a bare sound file name is looked up and Pictures is where captures are
        // written, as the sound and capture tests check.
        paths.Media = m_dir.filePath("MEDIA");
        paths.Pictures = m_dir.filePath("Screenshots");
        m_tool = std::make_unique<TasScreenshotTool>(nullptr, paths, m_messages, std::move(secrets));
    }

    // This is the same folder as paths.Config; screenshot.ini and the "Screenshot Targets" folder
    // appear under it.
    QString Config() const { return m_dir.filePath("config"); }

    // Members are destroyed in reverse order, so m_tool goes first while m_messages, which it was
    // given, and the temporary directory still exist.
    QTemporaryDir m_dir;
    TasScriptedMessageDialog m_messages;
    TasMemorySecretStore* m_secrets = nullptr;
    std::unique_ptr<TasScreenshotTool> m_tool;
};

TEST_F(ScreenshotTool, TheSettingsWindowShowsBothTabsAndOkChecksAndWrites)
{
    m_tool->Targets().EnsureDefault();
    TScreenshotToolForm& form = m_tool->SettingsWindow();
    form.Fill();
    form.resize(form.sizeHint());
    form.show();
    EXPECT_EQ(form.windowTitle(), "Screenshot Tool");
    ASSERT_EQ(form.Tabs().count(), 2);
    EXPECT_EQ(form.Tabs().tabText(0), "General");
    EXPECT_EQ(form.Tabs().tabText(1), "Targets");
    // saveScreenshot returns the path it wrote, so an empty result means the window image was not
    // saved.
    EXPECT_FALSE(pmtest::saveScreenshot(&form, "screenshot_tool_general").isEmpty());
    form.Tabs().setCurrentIndex(1);
    EXPECT_FALSE(pmtest::saveScreenshot(&form, "screenshot_tool_targets").isEmpty());
    form.Tabs().setCurrentIndex(0);

    auto* user = form.findChild<QRadioButton*>("RB_Target_UserDefined");
    auto* userName = form.findChild<QLineEdit*>("Edit_Target_UserDefined");
    ASSERT_TRUE(user && userName);
    EXPECT_FALSE(userName->isEnabled()) << "the edit box of an unselected option is disabled";
    // Checking the radio button enables its edit box at once, before any Accept.
    user->setChecked(true);
    EXPECT_TRUE(userName->isEnabled());
    // Accept with a blank user-defined name is refused after one question, and nothing is written:
    // screenshot.ini does not exist yet.
    EXPECT_FALSE(form.Accept());
    ASSERT_EQ(m_messages.Questions().size(), 1);
    EXPECT_EQ(m_messages.Questions()[0].Text, "User Defined Target is blank");
    EXPECT_FALSE(QFile::exists(QDir(Config()).filePath("screenshot.ini")));

    userName->setText("Web");
    form.findChild<QRadioButton*>("RB_OnCapture_Quiet")->setChecked(true);
    form.findChild<QRadioButton*>("RB_Capture_Monitor")->setChecked(true);
    EXPECT_TRUE(form.Accept());
    // Monitor captures are stored as minus the monitor number (the capture test saves -3 and -2),
    // so the monitor option gives -1 here. The quiet option is stored as OnCaptureType 1.
    const TasScreenshotSettings saved = TasScreenshotSettings::Load(Config());
    EXPECT_EQ(saved.TargetType, TasScreenshotSettings::TargetUser);
    EXPECT_EQ(saved.TargetUserDefined, "Web");
    EXPECT_EQ(saved.OnCaptureType, 1);
    EXPECT_EQ(saved.CaptureType, -1);

    // Settings that cannot be written (a folder stands where the file
    // goes) keep the window open and say so.
    const QString ini = QDir(Config()).filePath("screenshot.ini");
    // A folder with the file's name makes the next write fail. The question count is noted first
    // so that only the question from this Accept is checked.
    ASSERT_TRUE(QFile::remove(ini) && QDir().mkdir(ini));
    const qsizetype asked = m_messages.Questions().size();
    EXPECT_FALSE(form.Accept());
    ASSERT_EQ(m_messages.Questions().size(), asked + 1);
    EXPECT_TRUE(m_messages.Questions().last().Text.contains("screenshot.ini"))
        << m_messages.Questions().last().Text.toStdString();
    form.hide();
}

TEST_F(ScreenshotTool, TheTargetEditorSavesWithoutThePasswordAndSaysWhenNoStoreTakesIt)
{
    m_tool->Targets().EnsureDefault();
    TScreenshotToolForm& form = m_tool->SettingsWindow();
    form.Fill();
    TScreenshotTargetFrame& frame = form.TargetFrame();
    // Before any save, the target popup holds "Default" and one empty entry.
    EXPECT_EQ(frame.PopupEntries(), QStringList({ "Default", "" }));
    frame.findChild<QCheckBox*>("CB_FTP")->setChecked(true);
    frame.findChild<QLineEdit*>("Edit_FTPServer")->setText("ftp.example.org");
    frame.findChild<QLineEdit*>("Edit_FTPUserID")->setText("anna");
    auto* password = frame.findChild<QLineEdit*>("Edit_FTPPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setText("Editor-Pw-1");
    // With the secret store switched off the save still succeeds, but a question says no store
    // took the password.
    m_secrets->SetAvailable(false);
    // The chooser returns a full path; only its last part names the target, and the file lands in
    // the config folder's Screenshot Targets.
    frame.SetSaveAsChooser([] { return QString("/somewhere/else/Web"); });
    ASSERT_TRUE(frame.SaveSettingAs());
    EXPECT_EQ(frame.TargetName(), "Web") << "only the name counts";
    EXPECT_TRUE(QFile::exists(QDir(Config()).filePath("Screenshot Targets/Web")));
    ASSERT_FALSE(m_messages.Questions().isEmpty());
    EXPECT_TRUE(m_messages.Questions().last().Text.contains("no desktop secret store"));
    // The password is kept out of the target file even when no store takes it.
    EXPECT_FALSE(pmtest::ReadFile(QDir(Config()).filePath("Screenshot Targets/Web")).contains("Editor-Pw-1"));
    EXPECT_EQ(frame.PopupEntries(), QStringList({ "Default", "", "Web" }));

    // Reset clears the recorded questions, so the count below covers only LoadTarget.
    m_messages.Reset();
    frame.LoadTarget("Gone");
    ASSERT_EQ(m_messages.Questions().size(), 1);
    EXPECT_EQ(m_messages.Questions()[0].Text, "Target file not found, switch to Default");
    EXPECT_EQ(frame.TargetName(), "Default");
}

TEST_F(ScreenshotTool, AQuietCaptureOfMonitorThreeTakesTheDesktopWithTwoCaptionLines)
{
    // OnCaptureType 1 is the quiet mode, as in the settings window test. CaptureType -3 asks for
    // monitor 3 on a desktop that has two.
    TasScreenshotSettings settings;
    settings.OnCaptureType = 1;
    settings.CaptureType = -3;
    ASSERT_TRUE(settings.Save(Config()));
    TasScreenshotTarget t = m_tool->Targets().NewTarget();
    // A fixed prefix with a number suffix gives names such as Screenshot007.png: counter 7 padded
    // to three digits, after which the target's counter is saved as 8.
    t.FileNameType = TasScreenshotTarget::NameFixedPrefix;
    t.FileSuffixType = TasScreenshotTarget::SuffixNumber;
    t.AutoNumberNext = 7;
    // Date and time plus the text make two caption lines, so the saved picture must be taller than
    // 150 plus two lines of 8 pixels.
    t.MessageEnabled = t.MessageDateTime = t.MessageText = true;
    t.MessageTextString = "Caption text";
    t.Clipboard = true;
    ASSERT_TRUE(m_tool->Targets().Save("Default", t));

    // The window pointer is null, so only the desktop picture and geometry given here are
    // captured.
    m_tool->CaptureFrom(desktopPicture(), twoMonitors(), nullptr);
    const auto& result = m_tool->LastResult();
    EXPECT_TRUE(result.Errors.isEmpty()) << result.Errors.join("; ").toStdString();
    ASSERT_EQ(result.LocalFile, m_dir.filePath("Screenshots/Screenshot007.png"));
    const QImage saved(result.LocalFile);
    EXPECT_EQ(saved.width(), 400) << "monitor 3 of two: the whole desktop";
    EXPECT_GT(saved.height(), 150 + 2 * 8) << "two caption lines";
    EXPECT_EQ(m_tool->Targets().LoadFile("Default").AutoNumberNext, 8);
    EXPECT_EQ(TasScreenshotLastUsed::Load(Config()).CaptureType, 1);
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());

    // A user-defined target that is gone, or whose name would leave the
    // targets directory, gives "Default".
    settings.TargetType = TasScreenshotSettings::TargetUser;
    settings.TargetUserDefined = "../../escape";
    ASSERT_TRUE(settings.Save(Config()));
    // Both fallbacks save with the Default target's counter, so the file names go on to 008 and
    // 009.
    m_tool->CaptureFrom(desktopPicture(), twoMonitors(), nullptr);
    EXPECT_EQ(m_tool->LastResult().LocalFile, m_dir.filePath("Screenshots/Screenshot008.png"));
    EXPECT_EQ(TasScreenshotLastUsed::Load(Config()).Target, "Default");
    settings.TargetUserDefined = "Gone";
    ASSERT_TRUE(settings.Save(Config()));
    m_tool->CaptureFrom(desktopPicture(), twoMonitors(), nullptr);
    EXPECT_EQ(m_tool->LastResult().LocalFile, m_dir.filePath("Screenshots/Screenshot009.png"));
    // No file named escape appears outside the targets folder, and the quiet mode asks no
    // question.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("escape")));
    EXPECT_TRUE(m_messages.Questions().isEmpty());

    // Monitor 2 is the left one.
    settings.CaptureType = -2;
    ASSERT_TRUE(settings.Save(Config()));
    m_tool->CaptureFrom(desktopPicture(), twoMonitors(), nullptr);
    const QImage second(m_tool->LastResult().LocalFile);
    EXPECT_EQ(second.width(), 200);
    // Pixel (10, 10) of the left monitor is dark blue in desktopPicture, which shows the file
    // holds monitor 2 and not monitor 1.
    EXPECT_EQ(second.pixelColor(10, 10), QColor(Qt::darkBlue));
}

TEST_F(ScreenshotTool, TheConfirmationWindowPreviewsAndKeepsUnsavedEditsAsCurrent)
{
    m_tool->Targets().EnsureDefault();
    TScreenshotConfirmationForm& form = m_tool->ConfirmationWindow();
    int delivered = 0;
    QString deliveredPath;
    // The callback counts deliveries and keeps the target file path it is handed; it runs only
    // when DeliverNow goes ahead.
    form.Prepare(desktopPicture(), twoMonitors(), "Paramora", TasScreenshotSettings::CaptureWindow, "Default",
        [&](const QString& path, const TasScreenshotTarget&, int type) {
            ++delivered;
            deliveredPath = path;
            EXPECT_EQ(type, TasScreenshotSettings::CaptureWindow);
        });
    form.resize(900, 600);
    form.show();
    // A window capture cuts the window frame out of the picture, so the cut is 100 by 60, the size
    // of WindowFrame in twoMonitors.
    EXPECT_EQ(form.CutPicture().size(), QSize(100, 60));
    auto* monitorNumber = form.findChild<QSpinBox*>("SE_Capture_Monitor");
    // The monitor number is disabled because the capture type is a window. Its maximum follows the
    // two monitors of the geometry.
    EXPECT_FALSE(monitorNumber->isEnabled());
    EXPECT_EQ(monitorNumber->maximum(), 2);
    EXPECT_FALSE(pmtest::saveScreenshot(&form, "screenshot_confirmation").isEmpty());
    // The preview names the file after the caption passed to Prepare.
    EXPECT_TRUE(form.TargetFrame().PreviewText().endsWith("Paramora.png"));

    form.TargetFrame().findChild<QLineEdit*>("Edit_Message_Text")->setText("edited");
    form.TargetFrame().findChild<QCheckBox*>("CB_Clipboard")->setChecked(true);
    // The dialog answers Cancel to the "Save?" question, so nothing is delivered and DeliverNow
    // returns false. Answering No then delivers without saving the edits into Default.
    m_messages.Answer(MessageResult::Cancel);
    EXPECT_FALSE(form.DeliverNow());
    EXPECT_EQ(delivered, 0);
    m_messages.Answer(MessageResult::No);
    EXPECT_TRUE(form.DeliverNow());
    EXPECT_EQ(delivered, 1);
    // The unsaved edits go to a target file named Current, and that file's path is what the
    // callback receives.
    EXPECT_EQ(deliveredPath, QDir(Config()).filePath("Screenshot Targets/Current"));
    EXPECT_TRUE(m_tool->Targets().LoadFile("Current").Clipboard);
    EXPECT_FALSE(m_tool->Targets().LoadFile("Default").Clipboard) << "Default is unchanged";
    ASSERT_EQ(m_messages.Questions().size(), 2);
    EXPECT_EQ(m_messages.Questions()[0].Text, "Target settings changed. Save?");
    form.hide();
}

// The completion sound: a bare name is found in MEDIA; without an audio
// device (as here) it is skipped silently, with no message; a missing file
// is skipped too.
TEST_F(ScreenshotTool, TheCompletionSoundIsFoundInMediaAndNeverComplains)
{
    // The WAV file holds only a short header; the test checks that the sound is requested, not
    // that it plays.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("MEDIA"));
    ASSERT_TRUE(pmtest::WriteFile(m_dir.filePath("MEDIA/done.wav"), "RIFF\0\0\0\0WAVE"));
    TasScreenshotSettings settings;
    settings.OnCaptureType = 1;
    settings.PlaySound = true;
    settings.SoundFile = "done.wav";
    ASSERT_TRUE(settings.Save(Config()));
    TasScreenshotTarget t = m_tool->Targets().NewTarget();
    t.FileSuffixType = TasScreenshotTarget::SuffixNumber; // a new file each time
    ASSERT_TRUE(m_tool->Targets().Save("Default", t));
    m_tool->CaptureFrom(desktopPicture(), twoMonitors(), nullptr);
    settings.SoundFile = "missing.wav";
    ASSERT_TRUE(settings.Save(Config()));
    m_tool->CaptureFrom(desktopPicture(), twoMonitors(), nullptr);
    // Only the file that exists is requested, by its full MEDIA path; the missing one is skipped
    // without a trace.
    EXPECT_EQ(m_tool->SoundsRequested(), QStringList({ m_dir.filePath("MEDIA/done.wav") }));
    EXPECT_TRUE(m_messages.Questions().isEmpty());
}

// The real thing: the settings window on the screen, captured by the tool
// through the platform's screen grab, as a test artifact.
TEST_F(ScreenshotTool, ACaptureOfTheSettingsWindowIsSavedAsAnArtifact)
{
    TasScreenshotSettings settings;
    settings.OnCaptureType = 1;
    settings.CaptureType = TasScreenshotSettings::CaptureWindow;
    ASSERT_TRUE(settings.Save(Config()));
    m_tool->Targets().EnsureDefault();
    TScreenshotToolForm& form = m_tool->SettingsWindow();
    form.Fill();
    form.resize(form.sizeHint());
    // The window is moved, shown and activated, and events are processed, before its geometry is
    // read, so the grab finds it on the screen.
    form.move(40, 40);
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    const ScreenshotRules::Geometry geometry = ScreenshotPicture::CurrentGeometry(&form);
    m_tool->CaptureFrom(ScreenshotPicture::GrabDesktop(geometry), geometry, &form);
    const QString file = m_tool->LastResult().LocalFile;
    ASSERT_EQ(file, m_dir.filePath("Screenshots/Screenshot Tool.png")) << "named after the window's caption";
    const QImage picture(file);
    // The saved picture is the whole window frame, not only its client area.
    EXPECT_EQ(picture.size(), form.frameGeometry().size());
    const QString shots = qEnvironmentVariable("PARAMORA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // QFile::copy does not overwrite an existing file, so an earlier artifact is removed
        // first.
        QFile::remove(QDir(shots).filePath("screenshot_tool_captured.png"));
        EXPECT_TRUE(QFile::copy(file, QDir(shots).filePath("screenshot_tool_captured.png")));
    }
    form.hide();
}

TEST(ScreenshotPictureEncoding, FormatsEncodeAndUnknownOnesDoNot)
{
    QImage image(20, 10, QImage::Format_RGB888);
    image.fill(Qt::red);
    // Formats 0 to 3 each encode to bytes that Qt reads back at the same size; format 9 is unknown
    // and gives no bytes.
    for (int format : { 0, 1, 2, 3 }) {
        const QByteArray bytes = ScreenshotPicture::Encode(image, format);
        ASSERT_FALSE(bytes.isEmpty()) << format;
        EXPECT_EQ(QImage::fromData(bytes).size(), image.size()) << format;
    }
    EXPECT_TRUE(ScreenshotPicture::Encode(image, 9).isEmpty());
}

// GIF: Qt reads back what the encoder wrote, pixel for pixel, for a picture
// of few colours and one of many (the LZW table fills and is cleared).
TEST(ScreenshotPictureEncoding, GifReadsBackExactlyWithFewColours)
{
    QImage image(333, 211, QImage::Format_RGB888);
    // Red takes 16 values, green 2 and blue 4, so the picture has at most 128 colours and fits a
    // GIF palette without loss.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(
                x, y, QColor::fromRgb(((x * 7 + y * 3) % 16) * 16, (x / 9) % 2 * 200, (y / 5) % 4 * 60));
    const QImage back
        = QImage::fromData(ScreenshotPicture::Encode(image, 0), "GIF").convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(back, image);
    QImage noisy(300, 300, QImage::Format_RGB888);
    quint32 seed = 12345;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) {
            // A linear congruential step gives the same noise on every run. The top 24 bits of the
            // seed become the RGB value, with full alpha.
            seed = seed * 1103515245u + 12345u;
            noisy.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    const QImage noisyBack
        = QImage::fromData(ScreenshotPicture::Encode(noisy, 0), "GIF").convertToFormat(QImage::Format_RGB888);
    // The expected result is Qt's own reduction to an 8-bit palette with diffuse dithering,
    // converted back to RGB for comparison.
    const QImage reduced
        = noisy.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither).convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(noisyBack, reduced) << "many colours: reduced, and read back whole";
}

} // namespace

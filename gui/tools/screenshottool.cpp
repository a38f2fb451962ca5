/*
 * Runs a capture from trigger to delivery. Capture picks the active or main window, measures the
 * geometry and grabs the desktop. CaptureFrom reads settings and last-used values to choose a
 * capture type and target, then either prepares the confirmation form with a callback into Deliver
 * or delivers at once. Deliver cuts, captions and encodes the picture, passes it to
 * TasScreenshotDelivery, fills the clipboard, queues the sound and emits Delivered. Both forms are
 * created lazily and share the targets store and message dialog.
 */
#include "gui/tools/screenshottool.h"

#include "gui/tools/screenshotforms.h"
#include "gui/tools/screenshotpicture.h"
#include "tools/screenshottargets.h"
#include "tools/secretstore.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QAudioDevice>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

namespace {

// At most this many distinct sounds wait; the oldest are dropped.
constexpr int MaxWaitingSounds = 5;

} // namespace

// m_targets is built from m_paths.Config and m_secrets.get(), so those members must stay declared
// before it; reordering them would hand it moved-from paths or a null store.
TasScreenshotTool::TasScreenshotTool(QWidget* mainWindow, Paths paths, TasMessageDialog& messages,
    std::unique_ptr<TasSecretStore> secrets, QObject* parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_paths(std::move(paths))
    , m_messages(messages)
    , m_secrets(std::move(secrets))
    , m_targets(std::make_unique<TasScreenshotTargets>(
          QDir(m_paths.Config).filePath(TasScreenshotTargets::DirectoryName()), m_secrets.get(), m_paths.Pictures))
{
}

// Defined here because the owned form, target and store types are only forward-declared in the
// header.
TasScreenshotTool::~TasScreenshotTool() = default;

// Made on first use and kept for the tool's lifetime, so each later call returns the same window;
// ConfirmationWindow works the same way.
TScreenshotToolForm& TasScreenshotTool::SettingsWindow()
{
    if (!m_settingsWindow)
        m_settingsWindow = std::make_unique<TScreenshotToolForm>(m_paths.Config, *m_targets, m_messages);
    return *m_settingsWindow;
}

TScreenshotConfirmationForm& TasScreenshotTool::ConfirmationWindow()
{
    if (!m_confirmation)
        m_confirmation = std::make_unique<TScreenshotConfirmationForm>(*m_targets, m_messages);
    return *m_confirmation;
}

void TasScreenshotTool::ShowSettings(QWidget* owner)
{
    m_targets->EnsureDefault();
    SettingsWindow().ShowSettings(owner ? owner : m_mainWindow);
}

void TasScreenshotTool::Capture()
{
    // Checked before grabbing, so a repeated trigger costs no screen copy.
    if (m_busy)
        return;
    QWidget* window = QApplication::activeWindow();
    if (!window)
        window = m_mainWindow;
    const ScreenshotRules::Geometry geometry = ScreenshotPicture::CurrentGeometry(window);
    CaptureFrom(ScreenshotPicture::GrabDesktop(geometry), geometry, window);
}

void TasScreenshotTool::CaptureFrom(const QImage& desktop, const ScreenshotRules::Geometry& geometry, QWidget* window)
{
    if (m_busy)
        return;
    // m_busy covers only the time this function runs; it is cleared at the end on both branches.
    m_busy = true;
    m_targets->EnsureDefault();
    const TasScreenshotSettings settings = TasScreenshotSettings::Load(m_paths.Config);
    const TasScreenshotLastUsed lastUsed = TasScreenshotLastUsed::Load(m_paths.Config);
    const QString caption = window ? window->windowTitle() : QString();
    const int monitors = int(geometry.Monitors.size());
    const int captureType = ScreenshotRules::EffectiveCaptureType(settings.CaptureType, monitors, lastUsed.CaptureType);
    const QString targetName = ScreenshotRules::TargetName(settings, lastUsed);
    // A value of 0 sends the capture through the confirmation form; any other delivers at once.
    if (settings.OnCaptureType == 0) {
        TScreenshotConfirmationForm& form = ConfirmationWindow();
        form.Prepare(desktop, geometry, caption, captureType, targetName,
            [this, desktop, geometry, caption](const QString& path, const TasScreenshotTarget& target, int type) {
                Deliver(path, target, type, desktop, geometry, caption);
            });
        form.ShowConfirmation(window ? window : m_mainWindow);
    } else {
        // A target name that cannot be a file there, or a file that is gone,
        // gives "Default".
        QString name = targetName;
        bool found = false;
        TasScreenshotTarget target
            = m_targets->PathOf(name).isEmpty() ? TasScreenshotTarget() : m_targets->Load(name, &found);
        if (!found) {
            name = ScreenshotRules::DefaultTarget();
            target = m_targets->Load(name);
        }
        // The path is looked up again because name may have switched to Default.
        Deliver(m_targets->PathOf(name), target, captureType, desktop, geometry, caption);
    }
    m_busy = false;
}

TasScreenshotDelivery::Result TasScreenshotTool::Deliver(const QString& targetPath, const TasScreenshotTarget& target,
    int captureType, const QImage& desktop, const ScreenshotRules::Geometry& geometry, const QString& windowCaption)
{
    // Settings are read again here, so a delivery started later from the confirmation form sees
    // the settings current at that moment.
    const TasScreenshotSettings settings = TasScreenshotSettings::Load(m_paths.Config);
    // The type is passed through EffectiveCaptureType again with the monitor count, also for a
    // type chosen in the confirmation form.
    const int type = ScreenshotRules::EffectiveCaptureType(captureType, int(geometry.Monitors.size()));
    const auto plan
        = TasScreenshotDelivery::MakePlan(targetPath, target, type, windowCaption, QDateTime::currentDateTime());
    const QImage picture
        = ScreenshotPicture::WithCaption(ScreenshotPicture::Cut(desktop, type, geometry), plan.CaptionLines, target);
    const QByteArray encoded = ScreenshotPicture::Encode(picture, target.FileFormat);

    TasScreenshotDelivery delivery({ m_paths.Config, m_paths.Temp }, &m_messages);
    delivery.SetShowError(settings.ShowError);
    TasScreenshotDelivery::Result result;
    // On an encoding failure nothing is delivered, but the clipboard, sound, stored result and
    // signal still follow.
    if (encoded.isEmpty()) {
        result.Errors << QStringLiteral("The picture could not be encoded as %1")
                             .arg(ScreenshotRules::Extension(target.FileFormat).toUpper());
        if (settings.ShowError)
            m_messages.ShowMessageDialog(
                result.Errors.last(), MessageType::Error, MessageButton::OKOnly, MessageButton::OK);
    } else {
        result = delivery.Deliver(plan, encoded);
    }
    // The clipboard takes the picture itself; a failure is ignored.
    if (target.Clipboard) {
        if (QClipboard* clipboard = QApplication::clipboard())
            clipboard->setImage(picture);
    }
    if (settings.PlaySound)
        playSound(settings.SoundFile);
    m_lastResult = result;
    emit Delivered(result);
    return result;
}

void TasScreenshotTool::playSound(const QString& file)
{
    const QString path = ScreenshotRules::ResolveSoundFile(file, m_paths.Media);
    if (path.isEmpty())
        return; // a missing file is skipped
    // Recorded before the audio check, so SoundsRequested lists sounds even on a machine without
    // output.
    m_soundsRequested << path;
    // Without an audio device the sound is skipped silently.
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    // A repeated path moves to the back: queue a,b,c,d,e plus b gives a,c,d,e,b; adding f then
    // gives six entries, so a is dropped.
    m_soundQueue.removeAll(path);
    m_soundQueue << path;
    while (m_soundQueue.size() > MaxWaitingSounds)
        m_soundQueue.removeFirst();
    if (!m_sound) {
        // A single effect, parented to the tool: it plays the next sound when playback stops,
        // plays once loading reaches Ready, and skips a source that fails.
        m_sound = new QSoundEffect(this);
        connect(m_sound, &QSoundEffect::playingChanged, this, [this] {
            if (!m_sound->isPlaying())
                playNext();
        });
        connect(m_sound, &QSoundEffect::statusChanged, this, [this] {
            if (m_sound->status() == QSoundEffect::Ready && !m_sound->isPlaying())
                m_sound->play();
            else if (m_sound->status() == QSoundEffect::Error)
                playNext();
        });
    }
    // Starts only when idle and not loading; while a source loads, the status handler takes over.
    if (!m_sound->isPlaying()
        && (m_sound->status() == QSoundEffect::Null || m_sound->status() == QSoundEffect::Ready
            || m_sound->status() == QSoundEffect::Error))
        playNext();
}

void TasScreenshotTool::playNext()
{
    if (m_soundQueue.isEmpty() || !m_sound)
        return;
    const QString next = m_soundQueue.takeFirst();
    const QUrl url = QUrl::fromLocalFile(next);
    // Setting an unchanged source does not reload it, so no Ready status would arrive; a loaded
    // source is played directly.
    if (m_sound->source() == url && m_sound->status() == QSoundEffect::Ready)
        m_sound->play();
    else
        m_sound->setSource(url); // plays once loaded (statusChanged)
}

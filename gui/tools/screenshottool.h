#pragma once

#include "tools/screenshotdelivery.h"
#include "tools/screenshotrules.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QSoundEffect;
class QWidget;
class TScreenshotConfirmationForm;
class TScreenshotToolForm;
class TasMessageDialog;
class TasScreenshotTargets;
class TasSecretStore;

// The screenshot tool: Ctrl+J captures the desktop, a monitor or
// the active window of the program and delivers it to a local file, an FTP
// server and the clipboard, as the target chosen in the settings says;
// "Tool > Screenshot Tool" opens the settings window. The rules live below
// the window (tools/screenshot*.h); this class grabs, draws, encodes and
// plays the completion sound. Main thread.
class TasScreenshotTool final : public QObject {
    Q_OBJECT
public:
    struct Paths {
        QString Config; // screenshot.ini, screenshot_update.ini, the targets directory
        QString Temp; // pictures waiting for their upload
        QString Media; // sound files
        QString Pictures; // the local folder of a new "Default" target
    };

    // secrets may be null (no password is stored or read then).
    TasScreenshotTool(QWidget* mainWindow, Paths paths, TasMessageDialog& messages,
        std::unique_ptr<TasSecretStore> secrets, QObject* parent = nullptr);
    ~TasScreenshotTool() override;

    // "Tool > Screenshot Tool": the settings window, modally.
    void ShowSettings(QWidget* owner);
    // Ctrl+J: a capture of the active window of the program (or the main
    // window); nothing while a capture is in progress.
    void Capture();
    // A capture of a given desktop picture (tests give their own).
    void CaptureFrom(const QImage& desktop, const ScreenshotRules::Geometry& geometry, QWidget* window);
    // Draws, encodes and delivers one picture; the clipboard and the sound
    // follow the target and the settings.
    TasScreenshotDelivery::Result Deliver(const QString& targetPath, const TasScreenshotTarget& target, int captureType,
        const QImage& desktop, const ScreenshotRules::Geometry& geometry, const QString& windowCaption);

    bool Busy() const { return m_busy; }
    TasScreenshotTargets& Targets() { return *m_targets; }
    TScreenshotToolForm& SettingsWindow();
    TScreenshotConfirmationForm& ConfirmationWindow();
    // The last delivery's result (tests, the log).
    const TasScreenshotDelivery::Result& LastResult() const { return m_lastResult; }
    // The sound files queued or played, resolved (tests).
    const QStringList& SoundsRequested() const { return m_soundsRequested; }

signals:
    // After each delivery: what was written and what failed.
    void Delivered(const TasScreenshotDelivery::Result& result);

private:
    void playSound(const QString& file);
    void playNext();

    QWidget* m_mainWindow;
    Paths m_paths;
    TasMessageDialog& m_messages;
    std::unique_ptr<TasSecretStore> m_secrets;
    std::unique_ptr<TasScreenshotTargets> m_targets;
    std::unique_ptr<TScreenshotToolForm> m_settingsWindow;
    std::unique_ptr<TScreenshotConfirmationForm> m_confirmation;
    bool m_busy = false;
    TasScreenshotDelivery::Result m_lastResult;
    QStringList m_soundsRequested;
    QStringList m_soundQueue;
    QSoundEffect* m_sound = nullptr;
};

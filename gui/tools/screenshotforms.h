#pragma once

#include "tools/screenshotrules.h"
#include "tools/screenshottarget.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TasMessageDialog;
class TasScreenshotTargets;

// The capture type controls shared by the settings and the confirmation
// window: desktop, active window with or without border, monitor n.
class TasCaptureTypeBox final : public QWidget {
    Q_OBJECT
public:
    // withLastUsed adds "Use last capture type" (the settings window).
    TasCaptureTypeBox(bool withLastUsed, QWidget* parent = nullptr);
    void SetMonitorCount(int count);
    void SetType(int type);
    int Type() const;

signals:
    void Changed();

private:
    void update();

    QRadioButton* m_lastUsed = nullptr;
    QRadioButton* m_desktop = nullptr;
    QRadioButton* m_window = nullptr;
    QRadioButton* m_client = nullptr;
    QRadioButton* m_monitor = nullptr;
    QSpinBox* m_monitorNumber = nullptr;
};

// The target editor (TScreenshotTargetFrame): the fields of one
// target, the popup of predefined targets, "Save Setting ..." and "Save
// Setting As ...", and a preview of the file name. The FTP password is
// shown as dots only and kept in the secret store when saved.
class TScreenshotTargetFrame final : public QWidget {
    Q_OBJECT
public:
    TScreenshotTargetFrame(TasScreenshotTargets& targets, TasMessageDialog& messages, QWidget* parent = nullptr);

    // Loads a target by name; a missing file says so and loads "Default".
    void LoadTarget(const QString& name);
    void SetTarget(const QString& name, const TasScreenshotTarget& target);
    TasScreenshotTarget Target() const;
    QString TargetName() const;
    QString TargetPath() const;
    // The edited target differs from its file (password included).
    bool Changed() const;
    // Checks and writes the target under its name; false when a check or
    // the write failed (after saying so). ask: ask before replacing a file.
    bool SaveSetting(bool ask = true);
    bool SaveSettingAs();
    // The caption the file name preview uses.
    void SetWindowCaption(const QString& caption);
    // Names the "Save Setting As ..." file (tests); empty: cancelled.
    void SetSaveAsChooser(std::function<QString()> chooser) { m_saveAsChooser = std::move(chooser); }
    QString PreviewText() const;
    QStringList PopupEntries() const;

private:
    void fillPopup();
    void updatePreview();
    void updateEnabled();

    TasScreenshotTargets& m_targets;
    TasMessageDialog& m_messages;
    QString m_windowCaption;
    std::function<QString()> m_saveAsChooser;
    TasFontDescription m_font;
    qint32 m_color = 16777215;
    bool m_serverStatus = true;

    QToolButton* m_predefined = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_local = nullptr;
    QLineEdit* m_localPath = nullptr;
    QPushButton* m_localBrowse = nullptr;
    QCheckBox* m_ftp = nullptr;
    QLineEdit* m_ftpServer = nullptr;
    QLineEdit* m_ftpPath = nullptr;
    QLineEdit* m_ftpUser = nullptr;
    QLineEdit* m_ftpPassword = nullptr;
    QCheckBox* m_ftpPassive = nullptr;
    QCheckBox* m_clipboard = nullptr;
    QComboBox* m_format = nullptr;
    QRadioButton* m_nameCaption = nullptr;
    QRadioButton* m_namePrefix = nullptr;
    QLineEdit* m_prefix = nullptr;
    QRadioButton* m_suffixNone = nullptr;
    QRadioButton* m_suffixDate = nullptr;
    QRadioButton* m_suffixNumber = nullptr;
    QSpinBox* m_next = nullptr;
    QSpinBox* m_digits = nullptr;
    QCheckBox* m_message = nullptr;
    QCheckBox* m_messageDate = nullptr;
    QCheckBox* m_messageFile = nullptr;
    QCheckBox* m_messageText = nullptr;
    QLineEdit* m_messageString = nullptr;
    QPushButton* m_messageFont = nullptr;
    QPushButton* m_messageColor = nullptr;
    QLabel* m_preview = nullptr;
};

// The settings window (TScreenshotToolForm, "Screenshot Tool"):
// "General" (target choice, completion sound, on-capture behaviour, capture
// type, error reporting) and "Targets" (the target editor).
class TScreenshotToolForm final : public QDialog {
    Q_OBJECT
public:
    TScreenshotToolForm(
        QString configDirectory, TasScreenshotTargets& targets, TasMessageDialog& messages, QWidget* parent = nullptr);

    // Reads the settings and shows the window modally beside owner; true on OK.
    bool ShowSettings(QWidget* owner);
    // Reads the settings into the controls (ShowSettings does this first).
    void Fill();
    TasScreenshotSettings Settings() const;
    // OK: checks, writes "screenshot.ini", offers to save a changed target;
    // false (window stays) when a check fails.
    bool Accept();
    TScreenshotTargetFrame& TargetFrame() { return *m_frame; }
    QTabWidget& Tabs() { return *m_tabs; }

private:
    void updateEnabled();

    QString m_configDirectory;
    TasScreenshotTargets& m_targets;
    TasMessageDialog& m_messages;
    QTabWidget* m_tabs = nullptr;
    TScreenshotTargetFrame* m_frame = nullptr;
    QRadioButton* m_targetDefault = nullptr;
    QRadioButton* m_targetLast = nullptr;
    QRadioButton* m_targetUser = nullptr;
    QLineEdit* m_userTarget = nullptr;
    QToolButton* m_userTargetPick = nullptr;
    QCheckBox* m_sound = nullptr;
    QLineEdit* m_soundFile = nullptr;
    QPushButton* m_soundPick = nullptr;
    QRadioButton* m_confirm = nullptr;
    QRadioButton* m_quiet = nullptr;
    TasCaptureTypeBox* m_captureType = nullptr;
    QCheckBox* m_showError = nullptr;
};

// The confirmation window (TScreenshotConfirmationForm,
// "Screenshot Confirmation"): the preview of the cut picture, the capture
// type, the target being used; "Proceed" delivers and closes, "Save /
// Upload Screenshot (Do not close)" delivers and stays.
class TScreenshotConfirmationForm final : public QDialog {
    Q_OBJECT
public:
    // Delivers with the target's file, the target and the capture type.
    using Deliver = std::function<void(const QString& targetPath, const TasScreenshotTarget& target, int captureType)>;

    TScreenshotConfirmationForm(TasScreenshotTargets& targets, TasMessageDialog& messages, QWidget* parent = nullptr);

    // Sets the window up for one capture (does not show it).
    void Prepare(const QImage& desktop, const ScreenshotRules::Geometry& geometry, const QString& windowCaption,
        int captureType, const QString& targetName, Deliver deliver);
    // Shows the window modally, centred on the captured window's monitor and
    // kept above owner.
    int ShowConfirmation(QWidget* owner = nullptr);
    // Compares the edited target with its file, asks "Target settings
    // changed. Save?" when they differ, and delivers; false when cancelled.
    bool DeliverNow();
    // The cut picture the preview shows.
    QImage CutPicture() const;
    void SetFitToPreview(bool fit);
    TScreenshotTargetFrame& TargetFrame() { return *m_frame; }
    TasCaptureTypeBox& CaptureType() { return *m_captureType; }
    QPushButton& ProceedButton() { return *m_proceed; }
    QPushButton& SaveButton() { return *m_save; }

protected:
    // The fitted preview follows the window's size.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePreview();

    TasScreenshotTargets& m_targets;
    TasMessageDialog& m_messages;
    QImage m_desktop;
    ScreenshotRules::Geometry m_geometry;
    Deliver m_deliver;
    TScreenshotTargetFrame* m_frame = nullptr;
    TasCaptureTypeBox* m_captureType = nullptr;
    QLabel* m_preview = nullptr;
    QScrollArea* m_scroll = nullptr;
    QRadioButton* m_fit = nullptr;
    QRadioButton* m_actual = nullptr;
    QPushButton* m_proceed = nullptr;
    QPushButton* m_save = nullptr;
};

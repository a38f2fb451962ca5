#pragma once

#include "ui/messagedialog.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;

// The program's own message dialog: a caption and an icon by message type,
// the message word-wrapped beside the icon and a centred row of buttons in
// the fixed order of their bits. Escape closes it with Cancel whatever
// buttons are shown; "Help" does not close it.
//
// ShowMessageDialog lays the dialog out, scales it, places it beside the
// active window (else the default owner) and runs it modally. A question
// that arrives while the dialog is already showing (a wait inside the first
// answer's work processes events) gets a dialog of its own.
class TCWMessageDlgForm final : public QDialog, public TasMessageDialog {
    Q_OBJECT
public:
    // Pixel sizes at 96 pixels per inch.
    static constexpr int NarrowWidth = 395;        // fewer than 4 buttons
    static constexpr int NarrowMessageWidth = 310;
    static constexpr int ButtonPitch = 85;         // also the message's margin on wide dialogs
    static constexpr int WideExtra = 40;           // wide dialog: pitch × buttons + 40
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 25;
    static constexpr int ButtonTop = 84;
    static constexpr int Height = 143;
    static constexpr int HeightWithCheckBox = 172;
    static constexpr int IconLeft = 16;
    static constexpr int IconTop = 16;
    static constexpr int IconSize = 32;
    static constexpr int MessageLeft = 64;
    static constexpr int MessageTop = 20;

    explicit TCWMessageDlgForm(QWidget* parent = nullptr);

    int ShowMessageDialog(const QString& text, int type, int buttons, int defaultButton = 0) override;

    // The window dialogs are placed beside when no window of the program is
    // active (the main window).
    void SetDefaultOwner(QWidget* owner) { m_defaultOwner = owner; }
    // Shows the unchecked "do not ask me again" box below the buttons.
    void SetShowDoNotAskAgain(bool show) { m_showDoNotAskAgain = show; }

    // Lays the dialog out for a message without showing it (also for tests).
    void Prepare(const QString& text, int type, int buttons, int defaultButton = 0);

    // The pressed button's result once the dialog has closed.
    int Result() const { return m_result; }

signals:
    // "Help" was pressed; the dialog stays open.
    void HelpRequested();

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clearButtons();
    QWidget* owner() const;

    QLabel* m_icon = nullptr;
    QLabel* m_message = nullptr;
    QCheckBox* m_doNotAskAgain = nullptr;
    QList<QPushButton*> m_buttons;
    QPointer<QWidget> m_defaultOwner;
    bool m_showDoNotAskAgain = false;
    int m_defaultButton = 0;
    int m_result = MessageResult::Cancel;
};

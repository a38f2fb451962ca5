#pragma once

#include "tools/pagesetup.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class TasMessageDialog;

// "Page Setup": margins, orientation, colour mode, header and footer with
// their distance from the edge, and the two messages. OK checks that the
// lengths read as numbers in the user's locale and saves the page setup at
// once; "Restore" shows the file's settings again, "Reset" the defaults.
class TPageSetupForm final : public QDialog {
    Q_OBJECT
public:
    // tool and messages must outlive the dialog; directory is where the
    // page setup file lives.
    TPageSetupForm(TPagesetupTool& tool, QString directory, TasMessageDialog& messages, QWidget* parent = nullptr);

    // Shows the dialog beside owner; true when the user pressed OK.
    bool ShowPageSetup(QWidget* owner);
    // Fills the controls from settings.
    void Fill(const TPagesetupTool::Settings& settings);
    // The settings the controls show; false when a length is no number
    // (the first one found is named in *bad).
    bool Take(TPagesetupTool::Settings& settings, QString* bad = nullptr) const;

private:
    void okClicked();

    TPagesetupTool& m_tool;
    QString m_directory;
    TasMessageDialog& m_messages;
    QLineEdit* m_top = nullptr;
    QLineEdit* m_left = nullptr;
    QLineEdit* m_right = nullptr;
    QLineEdit* m_bottom = nullptr;
    QLineEdit* m_header = nullptr;
    QLineEdit* m_footer = nullptr;
    QLineEdit* m_message1 = nullptr;
    QLineEdit* m_message2 = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QRadioButton* m_smart = nullptr;
    QRadioButton* m_normal = nullptr;
    QRadioButton* m_headerBands[4] = {};
    QRadioButton* m_footerBands[4] = {};
};

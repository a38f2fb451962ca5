/*
 * Builds the screenshot tool's forms around two shared pieces. TasCaptureTypeBox encodes the
 * capture choice as one int: a TasScreenshotSettings constant, or a negative monitor number.
 * TScreenshotTargetFrame edits one TasScreenshotTarget against the TasScreenshotTargets store:
 * SetTarget fills the widgets, Target reads them back, Changed compares them with the stored file,
 * and SaveSetting checks and writes them. TScreenshotToolForm is the settings window, with a
 * General tab saved through TasScreenshotSettings and a Targets tab holding a frame.
 * TScreenshotConfirmationForm cuts a captured desktop by the chosen type for preview and hands the
 * path, target and type to a Deliver callback.
 */
#include "gui/tools/screenshotforms.h"

#include "gui/common/dialogplacement.h"
#include "gui/tools/screenshotpicture.h"
#include "tools/screenshotrules.h"
#include "tools/screenshottargets.h"
#include "ui/messagedialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <typename T> T* named(T* widget, const char* name)
{
    // Naming each widget where it is created lets it be found later with findChild by that name.
    widget->setObjectName(QLatin1String(name));
    // Returning the widget lets creation, naming and storing in a member happen in one expression.
    return widget;
}

QString text(const char* s)
{
    // Decodes as Latin-1, which covers the plain ASCII literals passed in this file.
    return QString::fromLatin1(s);
}

} // namespace

// ---------------------------------------------------------------- capture type

TasCaptureTypeBox::TasCaptureTypeBox(bool withLastUsed, QWidget* parent)
    : QWidget(parent)
{
    // Zero margins let the box sit flush inside the group box that holds it.
    auto* box = new QGridLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // The last-used button exists only when asked for. The null checks below cover a box built
    // without it.
    if (withLastUsed)
        box->addWidget(
            m_lastUsed = named(new QRadioButton(text("Use last capture type")), "RB_Capture_LastUsed"), row++, 0, 1, 2);
    box->addWidget(m_desktop = named(new QRadioButton(text("Desktop")), "RB_Capture_Desktop"), row++, 0, 1, 2);
    box->addWidget(
        m_window = named(new QRadioButton(text("Active window with border")), "RB_Capture_Window"), row++, 0, 1, 2);
    box->addWidget(
        m_client = named(new QRadioButton(text("Active window without border")), "RB_Capture_Client"), row++, 0, 1, 2);
    // The Monitor button and its number share the last row, while the other buttons span both
    // columns.
    box->addWidget(m_monitor = named(new QRadioButton(text("Monitor")), "RB_Capture_Monitor"), row, 0);
    box->addWidget(m_monitorNumber = named(new QSpinBox, "SE_Capture_Monitor"), row, 1);
    // Starts at one monitor until SetMonitorCount gives the real count.
    m_monitorNumber->setRange(1, 1);
    // toggled fires for the button turned off as well as the one turned on. Acting only on the
    // turned-on button emits Changed once per switch.
    for (QRadioButton* b : { m_lastUsed, m_desktop, m_window, m_client, m_monitor })
        if (b)
            connect(b, &QRadioButton::toggled, this, [this](bool on) {
                if (on) {
                    update();
                    emit Changed();
                }
            });
    // A new monitor number is reported even while Monitor is not the checked button.
    connect(m_monitorNumber, &QSpinBox::valueChanged, this, [this] { emit Changed(); });
    // The radio buttons all have this widget as parent, so Qt's default auto-exclusivity lets only
    // one be checked. Desktop is the starting choice.
    m_desktop->setChecked(true);
    update();
}

void TasCaptureTypeBox::SetMonitorCount(int count)
{
    // At least 1, so the range never becomes empty when no screens are reported.
    m_monitorNumber->setRange(1, std::max(1, count));
}

void TasCaptureTypeBox::SetType(int type)
{
    // A negative type picks a monitor: -2 checks Monitor with number 2. QSpinBox clamps, so a
    // number above the monitor count shows the highest monitor.
    if (type < 0) {
        m_monitorNumber->setValue(-type);
        m_monitor->setChecked(true);
    } else if (type == TasScreenshotSettings::CaptureLastUsed && m_lastUsed) {
        m_lastUsed->setChecked(true);
    } else if (type == TasScreenshotSettings::CaptureWindow) {
        m_window->setChecked(true);
    } else if (type == TasScreenshotSettings::CaptureClient) {
        m_client->setChecked(true);
    } else {
        m_desktop->setChecked(true);
    }
    // setChecked on a button that is already checked emits no toggled signal. This call keeps the
    // spin box's enabled state right in that case.
    update();
}

int TasCaptureTypeBox::Type() const
{
    // The reverse of SetType: monitor n gives -n, so a monitor type always reads as -1 or lower.
    if (m_lastUsed && m_lastUsed->isChecked())
        return TasScreenshotSettings::CaptureLastUsed;
    if (m_window->isChecked())
        return TasScreenshotSettings::CaptureWindow;
    if (m_client->isChecked())
        return TasScreenshotSettings::CaptureClient;
    if (m_monitor->isChecked())
        return -m_monitorNumber->value();
    return TasScreenshotSettings::CaptureDesktop;
}

void TasCaptureTypeBox::update()
{
    // The monitor number can be edited only while Monitor is the checked button.
    m_monitorNumber->setEnabled(m_monitor->isChecked());
}

// ---------------------------------------------------------------- target editor

TScreenshotTargetFrame::TScreenshotTargetFrame(
    TasScreenshotTargets& targets, TasMessageDialog& messages, QWidget* parent)
    : QWidget(parent)
    , m_targets(targets)
    , m_messages(messages)
{
    // The frame serves as the Targets tab of the settings window and also sits inside the
    // confirmation window.
    setObjectName(text("ScreenshotTargetFrame"));
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_predefined = named(new QToolButton, "Button_PredefinedTargets"));
    m_predefined->setText(text("Predefined Targets"));
    m_predefined->setPopupMode(QToolButton::InstantPopup);
    m_predefined->setMenu(named(new QMenu(m_predefined), "PM_PredefinedTargets"));
    // The popup is filled each time it opens, so target files saved since the last opening appear.
    connect(m_predefined->menu(), &QMenu::aboutToShow, this, &TScreenshotTargetFrame::fillPopup);
    top->addWidget(new QLabel(text("Target:")));
    // Stretch 1 gives the name field the row's spare width.
    top->addWidget(m_name = named(new QLineEdit, "Edit_TargetName"), 1);
    auto* save = named(new QPushButton(text("Save Setting ...")), "Button_SaveSetting");
    auto* saveAs = named(new QPushButton(text("Save Setting As ...")), "Button_SaveSettingAs");
    top->addWidget(save);
    top->addWidget(saveAs);
    connect(save, &QPushButton::clicked, this, [this] { SaveSetting(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { SaveSettingAs(); });
    outer->addLayout(top);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    outer->addLayout(columns);

    auto* local = named(new QGroupBox(text("Local File")), "GB_LocalFile");
    auto* localBox = new QGridLayout(local);
    localBox->addWidget(m_local = named(new QCheckBox(text("Save to local directory")), "CB_LocalFile"), 0, 0, 1, 2);
    localBox->addWidget(m_localPath = named(new QLineEdit, "Edit_LocalPath"), 1, 0);
    localBox->addWidget(m_localBrowse = named(new QPushButton(text("...")), "Button_LocalPath"), 1, 1);
    localBox->setColumnStretch(0, 1);
    m_localPath->setMinimumWidth(180);
    m_localBrowse->setFixedWidth(32);
    connect(m_localBrowse, &QPushButton::clicked, this, [this] {
        // The directory dialog starts at the path already typed and changes the field only when a
        // directory is chosen.
        const QString dir = QFileDialog::getExistingDirectory(this, text("Local Directory"), m_localPath->text());
        if (!dir.isEmpty())
            m_localPath->setText(dir);
    });
    left->addWidget(local);

    auto* ftp = named(new QGroupBox(text("FTP Site")), "GB_FTPSite");
    auto* ftpBox = new QFormLayout(ftp);
    ftpBox->addRow(m_ftp = named(new QCheckBox(text("Upload to FTP site")), "CB_FTP"));
    ftpBox->addRow(text("Server"), m_ftpServer = named(new QLineEdit, "Edit_FTPServer"));
    ftpBox->addRow(text("Path"), m_ftpPath = named(new QLineEdit, "Edit_FTPPath"));
    ftpBox->addRow(text("User ID"), m_ftpUser = named(new QLineEdit, "Edit_FTPUserID"));
    ftpBox->addRow(text("Password"), m_ftpPassword = named(new QLineEdit, "Edit_FTPPassword"));
    // Masked while typing; the text is still read in full by Target.
    m_ftpPassword->setEchoMode(QLineEdit::Password);
    m_ftpPassword->setToolTip(text("Kept in the desktop's secret store, never in a file"));
    ftpBox->addRow(m_ftpPassive = named(new QCheckBox(text("Passive mode")), "CB_FTPPassive"));
    left->addWidget(ftp);
    left->addWidget(m_clipboard = named(new QCheckBox(text("Copy to clipboard")), "CB_Clipboard"));

    auto* file = named(new QGroupBox(text("File")), "GB_File");
    auto* fileBox = new QGridLayout(file);
    fileBox->addWidget(new QLabel(text("Format")), 0, 0);
    fileBox->addWidget(m_format = named(new QComboBox, "CB_FileFormat"), 0, 1, 1, 2);
    // The item order is the FileFormat index. SetTarget maps an out-of-range format to index 1,
    // and the activated handler compares the index with TasScreenshotTarget::Bmp.
    m_format->addItems({ text("GIF"), text("PNG"), text("JPEG"), text("BMP") });
    fileBox->addWidget(
        m_nameCaption = named(new QRadioButton(text("Name: window caption")), "RB_FileName_Caption"), 1, 0, 1, 3);
    fileBox->addWidget(m_namePrefix = named(new QRadioButton(text("Name: fixed prefix")), "RB_FileName_Prefix"), 2, 0);
    fileBox->addWidget(m_prefix = named(new QLineEdit, "Edit_FileNamePrefix"), 2, 1, 1, 2);
    fileBox->addWidget(m_suffixNone = named(new QRadioButton(text("Suffix: none")), "RB_Suffix_None"), 3, 0, 1, 3);
    fileBox->addWidget(
        m_suffixDate = named(new QRadioButton(text("Suffix: date and time")), "RB_Suffix_DateTime"), 4, 0, 1, 3);
    fileBox->addWidget(
        m_suffixNumber = named(new QRadioButton(text("Suffix: running number")), "RB_Suffix_Number"), 5, 0);
    fileBox->addWidget(m_next = named(new QSpinBox, "SE_AutoNumber_Next"), 5, 1);
    fileBox->addWidget(m_digits = named(new QSpinBox, "SE_AutoNumber_Digits"), 5, 2);
    m_next->setRange(0, 999999999);
    m_next->setToolTip(text("Next number"));
    m_digits->setRange(0, 18);
    m_digits->setToolTip(text("Digits"));
    // All five buttons share the file box's parent. The two explicit groups make the name choice
    // and the suffix choice exclusive separately rather than as one group.
    auto* nameGroup = new QButtonGroup(this);
    nameGroup->addButton(m_nameCaption);
    nameGroup->addButton(m_namePrefix);
    auto* suffixGroup = new QButtonGroup(this);
    suffixGroup->addButton(m_suffixNone);
    suffixGroup->addButton(m_suffixDate);
    suffixGroup->addButton(m_suffixNumber);
    right->addWidget(file);

    auto* caption = named(new QGroupBox(text("Caption")), "GB_Caption");
    auto* captionBox = new QGridLayout(caption);
    captionBox->addWidget(
        m_message = named(new QCheckBox(text("Write caption lines under the picture")), "CB_Message"), 0, 0, 1, 2);
    captionBox->addWidget(m_messageDate = named(new QCheckBox(text("Date and time")), "CB_Message_DateTime"), 1, 0);
    captionBox->addWidget(m_messageFile = named(new QCheckBox(text("File name")), "CB_Message_Filename"), 1, 1);
    captionBox->addWidget(m_messageText = named(new QCheckBox(text("Text")), "CB_Message_Text"), 2, 0);
    captionBox->addWidget(m_messageString = named(new QLineEdit, "Edit_Message_Text"), 2, 1);
    captionBox->addWidget(m_messageFont = named(new QPushButton(text("Font ...")), "Button_Message_Font"), 3, 0);
    captionBox->addWidget(
        m_messageColor = named(new QPushButton(text("Background ...")), "Button_Message_Color"), 3, 1);
    connect(m_messageFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // Starts from the widget's font and applies only the stored family and size when a caption
        // font was chosen before. Bold, italic and the rest are not carried into the dialog's
        // starting font.
        QFont current = font();
        if (!m_font.name.isEmpty()) {
            current.setFamily(m_font.name);
            current.setPointSize(m_font.size);
        }
        const QFont chosen = QFontDialog::getFont(&ok, current, this, text("Caption Font"));
        if (ok) {
            m_font.name = chosen.family();
            // QFont reports -1 for a font sized in pixels, so the size is clamped to at least 1.
            m_font.size = std::max(1, chosen.pointSize());
            m_font.bold = chosen.bold();
            m_font.italic = chosen.italic();
            m_font.underline = chosen.underline();
            m_font.strikeout = chosen.strikeOut();
        }
    });
    connect(m_messageColor, &QPushButton::clicked, this, [this] {
        // m_color keeps red in the low byte, green in the next and blue in the third: 0x102030
        // opens the dialog at red 0x30, green 0x20 and blue 0x10.
        const QColor now(m_color & 0xff, (m_color >> 8) & 0xff, (m_color >> 16) & 0xff);
        const QColor chosen = QColorDialog::getColor(now, this, text("Caption Background"));
        // A cancelled dialog returns an invalid colour, which leaves m_color unchanged.
        if (chosen.isValid())
            m_color = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    });
    right->addWidget(caption);

    outer->addWidget(m_preview = named(new QLabel, "Label_FileNamePreview"));

    // activated fires only on the user's choice, not when SetTarget sets the index, so loading a
    // BMP target shows no notice.
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        if (index == TasScreenshotTarget::Bmp)
            m_messages.ShowMessageDialog(
                text("BMP files are much larger than other formats. Use PNG instead if it is for website usage"),
                MessageType::Information, MessageButton::OKOnly, MessageButton::OK);
    });
    // Every toggle refreshes the enabled fields and the file name preview, since both depend on
    // these boxes.
    for (QCheckBox* b : { m_local, m_ftp, m_message, m_messageDate, m_messageFile, m_messageText })
        connect(b, &QCheckBox::toggled, this, [this] {
            updateEnabled();
            updatePreview();
        });
    for (QRadioButton* b : { m_nameCaption, m_namePrefix, m_suffixNone, m_suffixDate, m_suffixNumber })
        connect(b, &QRadioButton::toggled, this, [this] {
            updateEnabled();
            updatePreview();
        });
    connect(m_prefix, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(m_next, &QSpinBox::valueChanged, this, [this] { updatePreview(); });
    connect(m_digits, &QSpinBox::valueChanged, this, [this] { updatePreview(); });
    // Opens on the default name with a new target's values, without reading any file.
    SetTarget(ScreenshotRules::DefaultTarget(), m_targets.NewTarget());
}

void TScreenshotTargetFrame::fillPopup()
{
    QMenu* menu = m_predefined->menu();
    // The menu is cleared first so entries from the last opening are not repeated.
    menu->clear();
    const QStringList entries = PopupEntries();
    for (const QString& name : entries) {
        // An empty name from PopupNames stands for a separator.
        if (name.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        // The name is captured by value, so each action loads its own target even after the list
        // is rebuilt.
        menu->addAction(name, this, [this, name] { LoadTarget(name); });
    }
}

QStringList TScreenshotTargetFrame::PopupEntries() const
{
    return m_targets.PopupNames();
}

void TScreenshotTargetFrame::LoadTarget(const QString& name)
{
    bool found = false;
    TasScreenshotTarget t = m_targets.Load(name, &found);
    // An empty name means the default target.
    QString shown = name.isEmpty() ? ScreenshotRules::DefaultTarget() : name;
    // A missing target other than the default warns and falls back to loading the default. A
    // missing default loads silently with whatever Load returned.
    if (!found && shown.compare(ScreenshotRules::DefaultTarget(), Qt::CaseInsensitive) != 0) {
        m_messages.ShowMessageDialog(text("Target file not found, switch to Default"), MessageType::Warning,
            MessageButton::OKOnly, MessageButton::OK);
        shown = ScreenshotRules::DefaultTarget();
        t = m_targets.Load(shown);
    }
    SetTarget(shown, t);
}

void TScreenshotTargetFrame::SetTarget(const QString& name, const TasScreenshotTarget& t)
{
    m_name->setText(name);
    m_local->setChecked(t.LocalFileEnabled);
    m_localPath->setText(t.LocalPath);
    m_ftp->setChecked(t.FtpEnabled);
    m_ftpServer->setText(t.FtpServer);
    m_ftpPath->setText(t.FtpPath);
    m_ftpUser->setText(t.FtpUser);
    m_ftpPassword->setText(t.FtpPassword);
    m_ftpPassive->setChecked(t.FtpPassive);
    m_clipboard->setChecked(t.Clipboard);
    // Any format outside 0 to 3 shows as index 1.
    m_format->setCurrentIndex(t.FileFormat >= 0 && t.FileFormat <= 3 ? t.FileFormat : 1);
    (t.FileNameType == TasScreenshotTarget::NameFixedPrefix ? m_namePrefix : m_nameCaption)->setChecked(true);
    m_prefix->setText(t.FileNamePrefix);
    (t.FileSuffixType == TasScreenshotTarget::SuffixDateTime        ? m_suffixDate
            : t.FileSuffixType == TasScreenshotTarget::SuffixNumber ? m_suffixNumber
                                                                    : m_suffixNone)
        ->setChecked(true);
    // AutoNumberNext is clamped as a 64-bit value before narrowing to int, so 5000000000 shows as
    // 999999999.
    m_next->setValue(int(std::clamp<qint64>(t.AutoNumberNext, 0, m_next->maximum())));
    // The digit count is held within the spin box's range of 0 to 18.
    m_digits->setValue(std::clamp(t.AutoNumberDigits, 0, m_digits->maximum()));
    m_message->setChecked(t.MessageEnabled);
    m_messageDate->setChecked(t.MessageDateTime);
    m_messageFile->setChecked(t.MessageFilename);
    m_messageText->setChecked(t.MessageText);
    m_messageString->setText(t.MessageTextString);
    // Server status, colour and font have no widget of their own. They are kept in members so
    // Target returns them as loaded or as chosen in the dialogs.
    m_serverStatus = t.MessageServerStatus;
    m_color = t.MessageColor;
    m_font = t.MessageFont;
    updateEnabled();
    updatePreview();
}

TasScreenshotTarget TScreenshotTargetFrame::Target() const
{
    TasScreenshotTarget t;
    t.LocalFileEnabled = m_local->isChecked();
    t.LocalPath = m_localPath->text();
    t.FtpEnabled = m_ftp->isChecked();
    // Only the server is trimmed; the path, user and password are kept exactly as typed.
    t.FtpServer = m_ftpServer->text().trimmed();
    t.FtpPath = m_ftpPath->text();
    t.FtpUser = m_ftpUser->text();
    t.FtpPassword = m_ftpPassword->text();
    t.FtpPassive = m_ftpPassive->isChecked();
    t.Clipboard = m_clipboard->isChecked();
    t.FileFormat = m_format->currentIndex();
    t.FileNameType
        = m_namePrefix->isChecked() ? TasScreenshotTarget::NameFixedPrefix : TasScreenshotTarget::NameFromCaption;
    t.FileNamePrefix = m_prefix->text();
    t.FileSuffixType = m_suffixDate->isChecked() ? TasScreenshotTarget::SuffixDateTime
        : m_suffixNumber->isChecked()            ? TasScreenshotTarget::SuffixNumber
                                                 : TasScreenshotTarget::SuffixNone;
    // Read back from the spin box, so a value clamped in SetTarget is saved at its clamped size.
    t.AutoNumberNext = m_next->value();
    t.AutoNumberDigits = m_digits->value();
    t.MessageEnabled = m_message->isChecked();
    t.MessageDateTime = m_messageDate->isChecked();
    t.MessageFilename = m_messageFile->isChecked();
    t.MessageServerStatus = m_serverStatus;
    t.MessageText = m_messageText->isChecked();
    t.MessageTextString = m_messageString->text();
    t.MessageColor = m_color;
    t.MessageFont = m_font;
    return t;
}

QString TScreenshotTargetFrame::TargetName() const
{
    const QString name = m_name->text().trimmed();
    // A blank or all-space name reads as the default target.
    return name.isEmpty() ? ScreenshotRules::DefaultTarget() : name;
}

QString TScreenshotTargetFrame::TargetPath() const
{
    // An empty path means the name cannot be a target file, which SaveSetting reports.
    return m_targets.PathOf(TargetName());
}

bool TScreenshotTargetFrame::Changed() const
{
    bool found = false;
    const TasScreenshotTarget stored = m_targets.Load(TargetName(), &found);
    // A target whose file cannot be found always counts as changed. Otherwise the whole stored
    // target, password included, is compared with the widgets.
    return !found || !(stored == Target());
}

bool TScreenshotTargetFrame::SaveSetting(bool ask)
{
    const TasScreenshotTarget t = Target();
    // Checked first, so an invalid target is never written.
    const QString problem = ScreenshotRules::CheckTarget(t);
    if (!problem.isEmpty()) {
        m_messages.ShowMessageDialog(problem, MessageType::Error, MessageButton::OKOnly, MessageButton::OK);
        return false;
    }
    // Resolved from the trimmed name, the same name Save is given below.
    const QString path = TargetPath();
    if (path.isEmpty()) {
        m_messages.ShowMessageDialog(text("\"%1\" cannot be the name of a target file").arg(TargetName()),
            MessageType::Error, MessageButton::OKOnly, MessageButton::OK);
        return false;
    }
    // The question is asked only when ask is set and the file exists. No keeps the file and
    // returns false.
    if (ask && QFileInfo::exists(path)
        && m_messages.ShowMessageDialog(text("Replace existing target file?"), MessageType::Confirmation,
               MessageButton::YesNo, MessageButton::No)
            != MessageResult::Yes)
        return false;
    QString error;
    QString passwordMessage;
    // The store may hand back a second message along with success; it is shown as a warning after
    // the save.
    if (!m_targets.Save(TargetName(), t, &error, &passwordMessage)) {
        m_messages.ShowMessageDialog(error, MessageType::Error, MessageButton::OKOnly, MessageButton::OK);
        return false;
    }
    if (!passwordMessage.isEmpty())
        m_messages.ShowMessageDialog(passwordMessage, MessageType::Warning, MessageButton::OKOnly, MessageButton::OK);
    return true;
}

bool TScreenshotTargetFrame::SaveSettingAs()
{
    QString chosen;
    if (m_saveAsChooser) {
        chosen = m_saveAsChooser();
    } else {
        // The targets directory is created so the save dialog can open inside it.
        QDir().mkpath(m_targets.Directory());
        chosen = QFileDialog::getSaveFileName(
            this, text("Save Screenshot Target"), QDir(m_targets.Directory()).filePath(TargetName()));
    }
    if (chosen.isEmpty())
        return false;
    // Only the name counts: targets live in the targets directory.
    m_name->setText(QFileInfo(chosen).fileName());
    return SaveSetting(!m_saveAsChooser); // the file dialog asked already
}

void TScreenshotTargetFrame::SetWindowCaption(const QString& caption)
{
    // The caption feeds the file name preview for targets named after the window caption.
    m_windowCaption = caption;
    updatePreview();
}

QString TScreenshotTargetFrame::PreviewText() const
{
    return m_preview->text();
}

void TScreenshotTargetFrame::updatePreview()
{
    // Target is rebuilt from the widgets on each call, and a date suffix uses the current time, so
    // the preview shows the name as it would be made now.
    m_preview->setText(
        text("File name: ") + ScreenshotRules::FileName(Target(), m_windowCaption, QDateTime::currentDateTime()));
}

void TScreenshotTargetFrame::updateEnabled()
{
    // The path and its browse button follow the local file box.
    m_localPath->setEnabled(m_local->isChecked());
    m_localBrowse->setEnabled(m_local->isChecked());
    for (QWidget* w :
        std::initializer_list<QWidget*> { m_ftpServer, m_ftpPath, m_ftpUser, m_ftpPassword, m_ftpPassive })
        w->setEnabled(m_ftp->isChecked());
    m_prefix->setEnabled(m_namePrefix->isChecked());
    // The next number and digit count matter only for the running-number suffix.
    m_next->setEnabled(m_suffixNumber->isChecked());
    m_digits->setEnabled(m_suffixNumber->isChecked());
    const bool message = m_message->isChecked();
    for (QWidget* w :
        std::initializer_list<QWidget*> { m_messageDate, m_messageFile, m_messageText, m_messageFont, m_messageColor })
        w->setEnabled(message);
    // The caption text field is enabled only when caption lines and Text are both on.
    m_messageString->setEnabled(message && m_messageText->isChecked());
}

// ---------------------------------------------------------------- settings window

TScreenshotToolForm::TScreenshotToolForm(
    QString configDirectory, TasScreenshotTargets& targets, TasMessageDialog& messages, QWidget* parent)
    : QDialog(parent)
    , m_configDirectory(std::move(configDirectory))
    , m_targets(targets)
    , m_messages(messages)
{
    setObjectName(text("ScreenshotToolForm"));
    setWindowTitle(text("Screenshot Tool"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tabs = named(new QTabWidget, "PC_ScreenshotTool"));

    auto* general = named(new QWidget, "TS_General");
    auto* generalBox = new QVBoxLayout(general);
    auto* target = named(new QGroupBox(text("Target")), "GB_Target");
    auto* targetBox = new QGridLayout(target);
    // The three target choices share the group box's parent, so they are mutually exclusive.
    targetBox->addWidget(m_targetDefault = named(new QRadioButton(text("Default")), "RB_Target_Default"), 0, 0, 1, 3);
    targetBox->addWidget(
        m_targetLast = named(new QRadioButton(text("Last used target")), "RB_Target_LastUsed"), 1, 0, 1, 3);
    targetBox->addWidget(m_targetUser = named(new QRadioButton(text("User defined")), "RB_Target_UserDefined"), 2, 0);
    targetBox->addWidget(m_userTarget = named(new QLineEdit, "Edit_Target_UserDefined"), 2, 1);
    targetBox->addWidget(m_userTargetPick = named(new QToolButton, "Button_Target_UserDefined"), 2, 2);
    m_userTargetPick->setText(text("..."));
    m_userTargetPick->setPopupMode(QToolButton::InstantPopup);
    m_userTargetPick->setMenu(new QMenu(m_userTargetPick));
    // Rebuilt on each opening. Picking a name only fills the field; nothing is loaded.
    connect(m_userTargetPick->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = m_userTargetPick->menu();
        menu->clear();
        const QStringList names = m_targets.PopupNames();
        for (const QString& name : names) {
            if (name.isEmpty())
                menu->addSeparator();
            else
                menu->addAction(name, this, [this, name] { m_userTarget->setText(name); });
        }
    });
    generalBox->addWidget(target);

    auto* sound = named(new QGroupBox(text("On completion")), "GB_OnCompletion");
    auto* soundBox = new QGridLayout(sound);
    soundBox->addWidget(m_sound = named(new QCheckBox(text("Play sound")), "CB_PlaySound"), 0, 0);
    soundBox->addWidget(m_soundFile = named(new QLineEdit, "Edit_PlaySound_File"), 0, 1);
    soundBox->addWidget(m_soundPick = named(new QPushButton(text("...")), "Button_PlaySound_File"), 0, 2);
    connect(m_soundPick, &QPushButton::clicked, this, [this] {
        // Opens at the sound file already typed, and leaves it unchanged when the dialog is
        // cancelled.
        const QString file = QFileDialog::getOpenFileName(
            this, text("Sound"), m_soundFile->text(), text("Wave files (*.wav);;All files (*)"));
        if (!file.isEmpty())
            m_soundFile->setText(file);
    });
    generalBox->addWidget(sound);

    auto* onCapture = named(new QGroupBox(text("On capture")), "GB_OnCapture");
    auto* onCaptureBox = new QVBoxLayout(onCapture);
    onCaptureBox->addWidget(
        m_confirm = named(new QRadioButton(text("Show the confirmation window")), "RB_OnCapture_Confirm"));
    onCaptureBox->addWidget(m_quiet = named(new QRadioButton(text("Proceed quietly")), "RB_OnCapture_Quiet"));
    generalBox->addWidget(onCapture);

    auto* capture = named(new QGroupBox(text("Capture type")), "GB_CaptureType");
    auto* captureBox = new QVBoxLayout(capture);
    // This box includes the last-used option.
    captureBox->addWidget(m_captureType = named(new TasCaptureTypeBox(true), "CaptureType"));
    generalBox->addWidget(capture);
    generalBox->addWidget(m_showError = named(new QCheckBox(text("Report errors in message boxes")), "CB_ShowError"));
    generalBox->addStretch(1);
    m_tabs->addTab(general, text("General"));

    // The Targets tab shares the store and the message dialog with this window.
    m_tabs->addTab(m_frame = new TScreenshotTargetFrame(m_targets, m_messages), text("Targets"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(text("Button_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(text("Button_Cancel"));
    // OK closes the window only when Accept succeeds, so invalid or unsaved settings keep it open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Accept())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);

    // m_sound is included so the sound file fields follow its check box.
    for (QAbstractButton* b :
        std::initializer_list<QAbstractButton*> { m_targetDefault, m_targetLast, m_targetUser, m_sound })
        connect(b, &QAbstractButton::toggled, this, [this] { updateEnabled(); });
}

void TScreenshotToolForm::Fill()
{
    // Read from the configuration directory on each opening, so edits from a cancelled visit are
    // dropped.
    const TasScreenshotSettings s = TasScreenshotSettings::Load(m_configDirectory);
    (s.TargetType == TasScreenshotSettings::TargetLastUsed      ? m_targetLast
            : s.TargetType == TasScreenshotSettings::TargetUser ? m_targetUser
                                                                : m_targetDefault)
        ->setChecked(true);
    m_userTarget->setText(s.TargetUserDefined);
    m_sound->setChecked(s.PlaySound);
    m_soundFile->setText(s.SoundFile);
    (s.OnCaptureType == 0 ? m_confirm : m_quiet)->setChecked(true);
    // The monitor count is set before SetType, so a stored monitor number fits the spin box's
    // range.
    m_captureType->SetMonitorCount(int(QGuiApplication::screens().size()));
    m_captureType->SetType(s.CaptureType);
    m_showError->setChecked(s.ShowError);
    // The Targets tab opens on the target the rules derive from the settings and the last-used
    // record.
    m_frame->LoadTarget(ScreenshotRules::TargetName(s, TasScreenshotLastUsed::Load(m_configDirectory)));
    updateEnabled();
}

TasScreenshotSettings TScreenshotToolForm::Settings() const
{
    TasScreenshotSettings s;
    s.TargetType = m_targetLast->isChecked() ? TasScreenshotSettings::TargetLastUsed
        : m_targetUser->isChecked()          ? TasScreenshotSettings::TargetUser
                                             : TasScreenshotSettings::TargetDefault;
    // The user target and sound file are trimmed before checking and saving.
    s.TargetUserDefined = m_userTarget->text().trimmed();
    s.PlaySound = m_sound->isChecked();
    s.SoundFile = m_soundFile->text().trimmed();
    // 0 means show the confirmation window, and any other value means proceed quietly, as Fill
    // reads it back.
    s.OnCaptureType = m_confirm->isChecked() ? 0 : 1;
    s.CaptureType = m_captureType->Type();
    s.ShowError = m_showError->isChecked();
    return s;
}

bool TScreenshotToolForm::ShowSettings(QWidget* owner)
{
    // The window is refilled on each showing.
    Fill();
    adjustSize();
    move(PlaceDialog(owner, this));
    KeepAboveOwner(this, owner);
    return exec() == QDialog::Accepted;
}

bool TScreenshotToolForm::Accept()
{
    const TasScreenshotSettings s = Settings();
    // A problem found here stops the save and keeps the window open.
    const QString problem = ScreenshotRules::CheckSettings(s);
    if (!problem.isEmpty()) {
        m_messages.ShowMessageDialog(problem, MessageType::Error, MessageButton::OKOnly, MessageButton::OK);
        // The General tab is brought forward. Focus goes to the user target field when that choice
        // has no name, and otherwise to the sound file field.
        m_tabs->setCurrentIndex(0);
        (s.TargetType == TasScreenshotSettings::TargetUser && s.TargetUserDefined.isEmpty() ? m_userTarget
                                                                                            : m_soundFile)
            ->setFocus();
        return false;
    }
    // Settings that cannot be written keep the window open: closing it would
    // drop them without a word.
    QString error;
    if (!s.Save(m_configDirectory, &error)) {
        m_messages.ShowMessageDialog(error, MessageType::Error, MessageButton::OKOnly, MessageButton::OK);
        return false;
    }
    // The target question comes only after the settings are saved. Answering No, or a failed
    // target save, still closes the window with the settings kept.
    if (m_frame->Changed()
        && m_messages.ShowMessageDialog(text("Target settings changed. Save?"), MessageType::Confirmation,
               MessageButton::YesNo, MessageButton::Yes)
            == MessageResult::Yes)
        m_frame->SaveSetting(false);
    return true;
}

void TScreenshotToolForm::updateEnabled()
{
    m_userTarget->setEnabled(m_targetUser->isChecked());
    m_userTargetPick->setEnabled(m_targetUser->isChecked());
    m_soundFile->setEnabled(m_sound->isChecked());
    m_soundPick->setEnabled(m_sound->isChecked());
}

// ---------------------------------------------------------------- confirmation window

TScreenshotConfirmationForm::TScreenshotConfirmationForm(
    TasScreenshotTargets& targets, TasMessageDialog& messages, QWidget* parent)
    : QDialog(parent)
    , m_targets(targets)
    , m_messages(messages)
{
    setObjectName(text("ScreenshotConfirmationForm"));
    setWindowTitle(text("Screenshot Confirmation"));
    auto* outer = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    // Stretch 1 gives the preview all spare height above the scale buttons.
    left->addWidget(m_scroll = named(new QScrollArea, "SB_Preview"), 1);
    // The label sits inside the scroll area, and updatePreview resizes it to each new picture.
    m_scroll->setWidget(m_preview = named(new QLabel, "Image_Preview"));
    m_scroll->setMinimumSize(420, 300);
    m_scroll->setAlignment(Qt::AlignCenter);
    auto* scale = new QHBoxLayout;
    scale->addWidget(m_fit = named(new QRadioButton(text("Fit To Preview")), "RB_FitToPreview"));
    scale->addWidget(m_actual = named(new QRadioButton(text("Actual Size")), "RB_ActualSize"));
    // Fit is the starting scale; the two radio buttons share a parent and so are exclusive.
    m_fit->setChecked(true);
    left->addLayout(scale);
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* capture = named(new QGroupBox(text("Capture type")), "GB_CaptureType");
    auto* captureBox = new QVBoxLayout(capture);
    captureBox->addWidget(m_captureType = named(new TasCaptureTypeBox(false), "CaptureType"));
    right->addWidget(capture);
    auto* targetsBox = named(new QGroupBox(text("Targets")), "GB_Targets");
    auto* targetsLayout = new QVBoxLayout(targetsBox);
    targetsLayout->addWidget(m_frame = new TScreenshotTargetFrame(m_targets, m_messages));
    right->addWidget(targetsBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_proceed = named(new QPushButton(text("Proceed")), "Button_Proceed"));
    buttons->addWidget(
        m_save = named(new QPushButton(text("Save / Upload Screenshot (Do not close)")), "Button_SaveUpload"));
    auto* cancel = named(new QPushButton(text("Cancel")), "Button_Cancel");
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    outer->addLayout(right);
    // Proceed is the default button, so Enter delivers and closes the window.
    m_proceed->setDefault(true);

    // Proceed closes only after a delivery that went ahead. Save/Upload delivers and leaves the
    // window open for another try.
    connect(m_proceed, &QPushButton::clicked, this, [this] {
        if (DeliverNow())
            accept();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { DeliverNow(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A new capture type recuts the preview from the stored desktop.
    connect(m_captureType, &TasCaptureTypeBox::Changed, this, &TScreenshotConfirmationForm::updatePreview);
    // Turning Actual Size on turns Fit off, so this one connection covers both buttons.
    connect(m_fit, &QRadioButton::toggled, this, &TScreenshotConfirmationForm::updatePreview);
}

void TScreenshotConfirmationForm::Prepare(const QImage& desktop, const ScreenshotRules::Geometry& geometry,
    const QString& windowCaption, int captureType, const QString& targetName, Deliver deliver)
{
    m_desktop = desktop;
    m_geometry = geometry;
    m_deliver = std::move(deliver);
    // The monitor count is set before SetType, so a monitor number fits the spin box's range.
    m_captureType->SetMonitorCount(int(geometry.Monitors.size()));
    m_captureType->SetType(ScreenshotRules::EffectiveCaptureType(captureType, int(geometry.Monitors.size())));
    // The caption is set before the target loads, so the preview drawn by SetTarget already uses
    // it.
    m_frame->SetWindowCaption(windowCaption);
    m_frame->LoadTarget(targetName);
    updatePreview();
}

int TScreenshotConfirmationForm::ShowConfirmation(QWidget* owner)
{
    KeepAboveOwner(this, owner);
    adjustSize();
    // Centres on the captured window's frame, or on the desktop when there is no frame.
    const QPoint centre
        = m_geometry.WindowFrame.isEmpty() ? m_geometry.Desktop.center() : m_geometry.WindowFrame.center();
    QRect monitor = m_geometry.Desktop;
    // The last monitor containing that point wins, and with none the whole desktop is used: a
    // window centred on a second monitor places this form centred on that monitor.
    for (const QRect& m : m_geometry.Monitors)
        if (m.contains(centre))
            monitor = m;
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(monitor.center());
    move(placed.topLeft());
    return exec();
}

bool TScreenshotConfirmationForm::DeliverNow()
{
    // Read before the question, so a No answer can redirect the path.
    QString path = m_frame->TargetPath();
    TasScreenshotTarget target = m_frame->Target();
    if (m_frame->Changed()) {
        const int answer = m_messages.ShowMessageDialog(text("Target settings changed. Save?"),
            MessageType::Confirmation, MessageButton::YesNoCancel, MessageButton::Yes);
        // Yes saves under the frame's name without a replace question, and a failed save stops the
        // delivery.
        if (answer == MessageResult::Yes) {
            if (!m_frame->SaveSetting(false))
                return false;
        } else if (answer == MessageResult::No) {
            // No still writes the edited values, but to the CurrentTarget file, and delivery uses
            // that path. The named target's file stays as it was.
            path = m_targets.PathOf(ScreenshotRules::CurrentTarget());
            QString error;
            if (!m_targets.Save(ScreenshotRules::CurrentTarget(), target, &error)) {
                m_messages.ShowMessageDialog(error, MessageType::Error, MessageButton::OKOnly, MessageButton::OK);
                return false;
            }
        } else {
            // Cancel, or closing the question, delivers nothing.
            return false;
        }
    }
    if (m_deliver) {
        // No second delivery from this window while an upload is waited for.
        setEnabled(false);
        // The callback gets the type currently chosen in the box, which may differ from the type
        // given to Prepare.
        m_deliver(path, target, m_captureType->Type());
        setEnabled(true);
    }
    // A running number moved on: show the target as its file now holds it.
    if (target.FileSuffixType == TasScreenshotTarget::SuffixNumber) {
        // Reloaded by the file name of the path actually used. The password is carried over from
        // the edited values rather than taken from the reload.
        TasScreenshotTarget stored = m_targets.Load(QFileInfo(path).fileName());
        stored.FtpPassword = target.FtpPassword;
        // The shown name stays the frame's own, even when the file written was the CurrentTarget
        // one.
        m_frame->SetTarget(m_frame->TargetName(), stored);
    }
    return true;
}

void TScreenshotConfirmationForm::showEvent(QShowEvent* event)
{
    // The base class runs first, so the viewport has its shown size when the picture is fitted.
    QDialog::showEvent(event);
    updatePreview();
}

void TScreenshotConfirmationForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A picture at actual size does not depend on the window size, so only Fit is redrawn.
    if (m_fit->isChecked())
        updatePreview();
}

QImage TScreenshotConfirmationForm::CutPicture() const
{
    // Cut from the stored desktop on every call; nothing is cached between previews.
    return ScreenshotPicture::Cut(m_desktop, m_captureType->Type(), m_geometry);
}

void TScreenshotConfirmationForm::SetFitToPreview(bool fit)
{
    (fit ? m_fit : m_actual)->setChecked(true);
    // setChecked on a button that is already checked emits nothing, so the preview is refreshed
    // here in every case.
    updatePreview();
}

void TScreenshotConfirmationForm::updatePreview()
{
    const QImage cut = CutPicture();
    // An empty cut clears the label instead of showing an old picture.
    if (cut.isNull()) {
        m_preview->clear();
        return;
    }
    if (m_fit->isChecked()) {
        const QSize room = m_scroll->viewport()->size();
        // A cut that is square or taller than it is wide is fitted to the viewport's height, and a
        // wider one to its width: 1920x1080 in a 600x400 viewport becomes 600 wide and about 338
        // high. std::max keeps the size at least 1 before the viewport has a size.
        const QImage scaled = cut.height() >= cut.width()
            ? cut.scaledToHeight(std::max(1, room.height()), Qt::SmoothTransformation)
            : cut.scaledToWidth(std::max(1, room.width()), Qt::SmoothTransformation);
        m_preview->setPixmap(QPixmap::fromImage(scaled));
        m_scroll->setAlignment(Qt::AlignCenter);
    } else {
        m_preview->setPixmap(QPixmap::fromImage(cut));
        // Actual size is pinned top-left, so scrolling starts at the picture's corner.
        m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // The label takes the pixmap's size, so the scroll area knows how far to scroll.
    m_preview->adjustSize();
}

/*
 * Builds the Page Setup dialog and moves settings between its controls and a
 * TPagesetupTool::Settings value. Fill writes a value into the controls; Take reads them back,
 * parsing the six lengths with the user's locale and changing the caller's value only when all six
 * parse. ShowPageSetup fills from the tool's current values each time it opens. OK runs Take on a
 * copy of those values, stores the result in the tool and asks the tool to save it in the
 * directory given at construction. Restore and Reset only refill the controls; nothing reaches the
 * tool until OK.
 */
#include "gui/tools/pagesetupform.h"

#include "gui/common/dialogplacement.h"
#include "gui/common/windowsizeadjuster.h"
#include "ui/messagedialog.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A narrow, right-aligned edit for a number; band replaces the name given here with its own.
QLineEdit* lengthEdit(const char* name)
{
    auto* edit = named(new QLineEdit, name);
    edit->setFixedWidth(70);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

TPageSetupForm::TPageSetupForm(TPagesetupTool& tool, QString directory, TasMessageDialog& messages, QWidget* parent)
    : QDialog(parent)
    , m_tool(tool)
    , m_directory(std::move(directory))
    , m_messages(messages)
{
    setObjectName(QStringLiteral("PageSetupForm"));
    setWindowTitle(QStringLiteral("Page Setup"));

    auto* margins = named(new QGroupBox(QStringLiteral("Margin (inch)")), "GB_Margin");
    auto* marginGrid = new QFormLayout(margins);
    marginGrid->addRow(QStringLiteral("Top"), m_top = lengthEdit("Edit_Margin_Top"));
    marginGrid->addRow(QStringLiteral("Left"), m_left = lengthEdit("Edit_Margin_Left"));
    marginGrid->addRow(QStringLiteral("Right"), m_right = lengthEdit("Edit_Margin_Right"));
    marginGrid->addRow(QStringLiteral("Bottom"), m_bottom = lengthEdit("Edit_Margin_Bottom"));

    auto* orientation = named(new QGroupBox(QStringLiteral("Orientation")), "GB_Orientation");
    auto* orientationBox = new QVBoxLayout(orientation);
    orientationBox->addWidget(m_portrait = named(new QRadioButton(QStringLiteral("Portrait")), "RB_Portrait"));
    orientationBox->addWidget(m_landscape = named(new QRadioButton(QStringLiteral("Landscape")), "RB_Landscape"));
    orientationBox->addStretch(1);

    auto* mode = named(new QGroupBox(QStringLiteral("Mode")), "GB_Mode");
    auto* modeBox = new QVBoxLayout(mode);
    modeBox->addWidget(m_smart = named(new QRadioButton(QStringLiteral("Smart")), "RB_Mode_Smart"));
    m_smart->setToolTip(QStringLiteral("Light colours print darker, so that they stay readable on paper"));
    modeBox->addWidget(m_normal = named(new QRadioButton(QStringLiteral("Normal")), "RB_Mode_Normal"));
    modeBox->addStretch(1);

    // Index i here matches index i of the band button arrays and of the bool arrays in Fill and
    // Take: none, title, message 1, message 2.
    static const char* const bandTexts[4] = {"None", "Title/Time", "Mesg 1", "Mesg 2"};
    // Builds one band group: the distance edit in row 0 and four radio buttons below it, written
    // into the members passed by reference, so m_header and m_headerBands are set once it returns.
    auto band = [&](const char* title, const char* prefix, QLineEdit*& distance, QRadioButton* (&buttons)[4]) {
        auto* group = named(new QGroupBox(QLatin1String(title)), title);
        // The final name, e.g. "GB_Header", replaces the one named gave just above.
        group->setObjectName(QStringLiteral("GB_") + QLatin1String(title));
        auto* grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("From Edge")), 0, 0);
        distance = lengthEdit(prefix);
        // e.g. prefix "Footer" gives "Edit_Footer_Edge".
        distance->setObjectName(QStringLiteral("Edit_") + QLatin1String(prefix) + QStringLiteral("_Edge"));
        grid->addWidget(distance, 0, 1);
        // One group per band makes its four buttons exclusive among themselves, apart from the
        // other band's.
        auto* exclusive = new QButtonGroup(group);
        for (int i = 0; i < 4; ++i) {
            buttons[i] = new QRadioButton(QLatin1String(bandTexts[i]));
            buttons[i]->setObjectName(QStringLiteral("RB_") + QLatin1String(prefix) + QLatin1Char('_')
                                      + QString::number(i));
            exclusive->addButton(buttons[i]);
            // Two by two below the edit: i = 0 goes to row 1 column 0, i = 1 to row 1 column 1, i
            // = 2 to row 2 column 0, i = 3 to row 2 column 1.
            grid->addWidget(buttons[i], 1 + i / 2, i % 2);
        }
        return group;
    };
    QGroupBox* header = band("Header", "Header", m_header, m_headerBands);
    QGroupBox* footer = band("Footer", "Footer", m_footer, m_footerBands);

    auto* messageGroup = named(new QGroupBox(QStringLiteral("Messages")), "GB_Messages");
    auto* messageForm = new QFormLayout(messageGroup);
    messageForm->addRow(QStringLiteral("1"), m_message1 = named(new QLineEdit, "Edit_Message1"));
    messageForm->addRow(QStringLiteral("2"), m_message2 = named(new QLineEdit, "Edit_Message2"));

    auto* ok = named(new QPushButton(QStringLiteral("OK")), "Button_OK");
    ok->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel")), "Button_Cancel");
    auto* restore = named(new QPushButton(QStringLiteral("Restore")), "Button_Restore");
    restore->setToolTip(QStringLiteral("Shows the settings of the page setup file again"));
    auto* reset = named(new QPushButton(QStringLiteral("Reset")), "Button_Reset");
    reset->setToolTip(QStringLiteral("Shows the program's default settings"));
    // Only OK takes Enter, even when another button has focus.
    for (QPushButton* b : {cancel, restore, reset})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(margins);
    auto* right = new QVBoxLayout;
    right->addWidget(orientation);
    right->addWidget(mode);
    top->addLayout(right);
    auto* bands = new QHBoxLayout;
    bands->addWidget(header);
    bands->addWidget(footer);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bands);
    layout->addWidget(messageGroup);
    layout->addLayout(buttons);
    ScaleWindow(this);

    connect(ok, &QPushButton::clicked, this, &TPageSetupForm::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(restore, &QPushButton::clicked, this, [this] {
        // The file's settings, or the ones in effect when there is none.
        TPagesetupTool file = m_tool;
        file.LoadPageSetup(m_directory);
        Fill(file.Values());
    });
    // A default-constructed Settings holds the program's defaults.
    connect(reset, &QPushButton::clicked, this, [this] { Fill(TPagesetupTool::Settings()); });
}

bool TPageSetupForm::ShowPageSetup(QWidget* owner)
{
    // Refilled on every show, so edits left behind by an earlier Cancel are dropped.
    Fill(m_tool.Values());
    adjustSize();
    move(PlaceDialog(owner, this));
    return exec() == QDialog::Accepted;
}

void TPageSetupForm::Fill(const TPagesetupTool::Settings& s)
{
    const QLocale locale;
    // Three decimals in the user's locale, e.g. 0.5 shows as "0.500", or "0,500" where the comma
    // is the decimal sign; Take parses with the same locale.
    auto length = [&locale](QLineEdit* edit, double value) { edit->setText(locale.toString(value, 'f', 3)); };
    length(m_top, s.MarginTop);
    length(m_left, s.MarginLeft);
    length(m_right, s.MarginRight);
    length(m_bottom, s.MarginBottom);
    length(m_header, s.HeaderDistance);
    length(m_footer, s.FooterDistance);
    m_portrait->setChecked(s.Portrait);
    // Landscape is always set as the complement of portrait, so exactly one of the two ends up
    // checked.
    m_landscape->setChecked(!s.Portrait);
    m_smart->setChecked(s.SmartMode);
    m_normal->setChecked(s.NormalMode);
    const bool header[4] = {s.HeaderNone, s.HeaderTitle, s.HeaderM1, s.HeaderM2};
    const bool footer[4] = {s.FooterNone, s.FooterTitle, s.FooterM1, s.FooterM2};
    for (int i = 0; i < 4; ++i) {
        m_headerBands[i]->setChecked(header[i]);
        m_footerBands[i]->setChecked(footer[i]);
    }
    m_message1->setText(s.Message1);
    m_message2->setText(s.Message2);
}

bool TPageSetupForm::Take(TPagesetupTool::Settings& s, QString* bad) const
{
    const QLocale locale;
    bool ok = true;
    // A bad text leaves value as it was; only the first bad edit is named in *bad, since ok is
    // already false for later ones.
    auto read = [&](QLineEdit* edit, double& value) {
        bool valid = false;
        const double v = locale.toDouble(edit->text().trimmed(), &valid);
        if (!valid) {
            if (ok && bad)
                *bad = edit->objectName();
            ok = false;
            return;
        }
        value = v;
    };
    // Works on a copy so s stays untouched when a length fails.
    TPagesetupTool::Settings taken = s;
    // This order decides which edit *bad names: with top and right both invalid it gets
    // "Edit_Margin_Top".
    read(m_left, taken.MarginLeft);
    read(m_top, taken.MarginTop);
    read(m_right, taken.MarginRight);
    read(m_bottom, taken.MarginBottom);
    read(m_header, taken.HeaderDistance);
    read(m_footer, taken.FooterDistance);
    // Returns before the radio buttons and messages are read.
    if (!ok)
        return false;
    taken.Portrait = m_portrait->isChecked();
    taken.SmartMode = m_smart->isChecked();
    taken.NormalMode = m_normal->isChecked();
    bool* header[4] = {&taken.HeaderNone, &taken.HeaderTitle, &taken.HeaderM1, &taken.HeaderM2};
    bool* footer[4] = {&taken.FooterNone, &taken.FooterTitle, &taken.FooterM1, &taken.FooterM2};
    for (int i = 0; i < 4; ++i) {
        *header[i] = m_headerBands[i]->isChecked();
        *footer[i] = m_footerBands[i]->isChecked();
    }
    taken.Message1 = m_message1->text();
    taken.Message2 = m_message2->text();
    // The caller's value is replaced as a whole, only after every length parsed.
    s = taken;
    return true;
}

void TPageSetupForm::okClicked()
{
    // Take starts from the tool's current values and overwrites only what the form shows.
    TPagesetupTool::Settings settings = m_tool.Values();
    // The warning leaves the dialog open for the user to correct the lengths.
    if (!Take(settings)) {
        m_messages.ShowMessageDialog(QStringLiteral("Margins and Header/Footer positions must be valid values"),
                                     MessageType::Warning, MessageButton::OK);
        return;
    }
    m_tool.Values() = settings;
    // The settings hold for this session even when the file refuses them.
    QString error;
    // The warning carries the text the tool put in error; the dialog is accepted either way.
    if (!m_tool.SavePageSetup(m_directory, &error))
        m_messages.ShowMessageDialog(error, MessageType::Warning, MessageButton::OK);
    accept();
}

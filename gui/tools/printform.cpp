/*
 * Builds the Print dialog and turns its radio buttons into an item and a format. SetActiveWindow
 * describes the window "Active Window" stands for and picks a starting item; the constructor calls
 * it with none. update keeps the format buttons disabled while Desktop is chosen. ChosenItem and
 * ChosenFormat read the result once the dialog closes, applying the same rules, so a disabled
 * choice doesn't decide the result. Page Setup, Printer Setup and Help only emit signals, leaving
 * the dialog open for the caller to act on them.
 */
#include "gui/tools/printform.h"

#include "gui/common/windowsizeadjuster.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TPrintForm::TPrintForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Print"));

    auto* description = named(new QGroupBox(QStringLiteral("Window Description")), "GB_WindowDescription");
    auto* descriptionGrid = new QGridLayout(description);
    descriptionGrid->addWidget(new QLabel(QStringLiteral("Type")), 0, 0);
    descriptionGrid->addWidget(new QLabel(QStringLiteral("Name")), 1, 0);
    m_type = named(new QLabel, "Label_WindowType");
    m_name = named(new QLabel, "Label_WindowName");
    // A bold copy of the label font, shared by both value labels.
    QFont bold = m_type->font();
    bold.setBold(true);
    m_type->setFont(bold);
    m_name->setFont(bold);
    descriptionGrid->addWidget(m_type, 0, 1);
    descriptionGrid->addWidget(m_name, 1, 1);
    descriptionGrid->setColumnStretch(1, 1);

    auto* item = named(new QGroupBox(QStringLiteral("Item To Print")), "GB_ItemToPrint");
    auto* itemBox = new QVBoxLayout(item);
    itemBox->addWidget(m_active = named(new QRadioButton(QStringLiteral("Active Window")), "RB_ActiveWindow"));
    itemBox->addWidget(m_main = named(new QRadioButton(QStringLiteral("Main Window")), "RB_MainWindow"));
    itemBox->addWidget(m_desktop = named(new QRadioButton(QStringLiteral("Desktop")), "RB_Desktop"));

    auto* format = named(new QGroupBox(QStringLiteral("Output Format")), "GB_OutputFormat");
    auto* formatBox = new QVBoxLayout(format);
    formatBox->addWidget(m_pretty = named(new QRadioButton(QStringLiteral("Pretty Print")), "RB_PrettyPrint"));
    m_pretty->setToolTip(QStringLiteral("Grids as tables of text, graphs drawn at the printer's resolution"));
    formatBox->addWidget(m_screenShot = named(new QRadioButton(QStringLiteral("Screen Shot")), "RB_ScreenShot"));
    m_screenShot->setToolTip(QStringLiteral("A picture of the window as the screen shows it"));
    // Pretty Print is the starting format.
    m_pretty->setChecked(true);
    formatBox->addStretch(1);

    auto* print = named(new QPushButton(QStringLiteral("Print")), "Button_Print");
    print->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel")), "Button_Cancel");
    auto* pageSetup = named(new QPushButton(QStringLiteral("Page Setup ...")), "Button_PageSetup");
    auto* printerSetup = named(new QPushButton(QStringLiteral("Printer Setup ...")), "Button_PrinterSetup");
    auto* help = named(new QPushButton(QStringLiteral("&Help (F1)")), "Button_Help");
    // Only Print takes Enter, even when another button has focus.
    for (QPushButton* b : {cancel, pageSetup, printerSetup, help})
        b->setAutoDefault(false);

    auto* choices = new QHBoxLayout;
    choices->addWidget(item);
    choices->addWidget(format);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pageSetup);
    buttons->addWidget(printerSetup);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    ScaleWindow(this);

    // Only Print accepts; the three setup and help buttons leave the dialog open.
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pageSetup, &QPushButton::clicked, this, &TPrintForm::PageSetupClicked);
    connect(printerSetup, &QPushButton::clicked, this, &TPrintForm::PrinterSetupClicked);
    connect(help, &QPushButton::clicked, this, &TPrintForm::HelpClicked);
    // Any change of item reruns update, since leaving or entering Desktop changes the format
    // buttons.
    for (QRadioButton* b : {m_active, m_main, m_desktop})
        connect(b, &QRadioButton::toggled, this, &TPrintForm::update);
    // Starts with no active window: Active disabled, Main Window checked.
    SetActiveWindow(QString(), QString());
}

void TPrintForm::SetActiveWindow(const QString& type, const QString& name)
{
    // An empty type means no active window; name is then ignored.
    m_hasActive = !type.isEmpty();
    m_type->setText(m_hasActive ? type : QStringLiteral("Main Window"));
    m_name->setText(m_hasActive ? name : QString());
    m_active->setEnabled(m_hasActive);
    // Active is preferred when there is one; otherwise Desktop stays if it was already chosen,
    // else Main Window is checked.
    if (m_hasActive)
        m_active->setChecked(true);
    else if (!m_desktop->isChecked())
        m_main->setChecked(true);
    // Called directly because setChecked on a button that is already checked emits no toggled.
    update();
}

void TPrintForm::update()
{
    const bool desktop = m_desktop->isChecked();
    // Only enabled state changes; the checked format is kept for when Desktop is left.
    m_pretty->setEnabled(!desktop);
    m_screenShot->setEnabled(!desktop);
}

TPrintForm::Item TPrintForm::ChosenItem() const
{
    if (m_desktop->isChecked())
        return Item::Desktop;
    // Active counts only while an active window is described; anything else falls back to the main
    // window.
    return m_active->isChecked() && m_hasActive ? Item::ActiveWindow : Item::MainWindow;
}

TPrintForm::Format TPrintForm::ChosenFormat() const
{
    // With Desktop chosen the format buttons are ignored and PrettyPrint is returned.
    return m_screenShot->isChecked() && !m_desktop->isChecked() ? Format::ScreenShot : Format::PrettyPrint;
}

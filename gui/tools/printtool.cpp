#include "gui/tools/printtool.h"

#include "gui/common/dialogplacement.h"
#include "gui/tools/pagesetupform.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>

TasPrintTool::TasPrintTool(QWidget* mainWindow, QString configDirectory, TasMessageDialog& messages, Sources sources,
                           QObject* parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_configDirectory(std::move(configDirectory))
    , m_messages(messages)
    , m_sources(std::move(sources))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_pageSetup.SetFileName(TPagesetupTool::DefaultFileName());
    m_pageSetup.LoadPageSetup(m_configDirectory);
    m_printForm = std::make_unique<TPrintForm>();
    m_pageSetupForm = std::make_unique<TPageSetupForm>(m_pageSetup, m_configDirectory, messages);
    connect(m_printForm.get(), &TPrintForm::PageSetupClicked, this,
            [this] { ShowPageSetup(m_printForm.get()); });
    connect(m_printForm.get(), &TPrintForm::PrinterSetupClicked, this,
            [this] { PrinterSetup(m_printForm.get()); });
    connect(m_printForm.get(), &TPrintForm::HelpClicked, this,
            [this] { emit HelpRequested(m_printForm.get()); });
}

TasPrintTool::~TasPrintTool() = default;

bool TasPrintTool::Save(QString* error)
{
    return m_pageSetup.SavePageSetup(m_configDirectory, error);
}

void TasPrintTool::ShowPageSetup(QWidget* owner)
{
    m_pageSetupForm->ShowPageSetup(owner ? owner : m_mainWindow);
}

void TasPrintTool::PrinterSetup(QWidget* owner)
{
    m_printer->setPageOrientation(m_pageSetup.Values().Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPageSetupDialog dialog(m_printer.get(), owner ? owner : m_mainWindow);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.exec();
    m_pageSetup.SetPortrait(m_printer->pageLayout().orientation() == QPageLayout::Portrait);
}

bool TasPrintTool::preparePrinter()
{
    if (!m_pdfChooser && !QPrinterInfo::availablePrinters().isEmpty()) {
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        return true;
    }
    QString file = m_pdfChooser
        ? m_pdfChooser()
        : QFileDialog::getSaveFileName(m_mainWindow, QStringLiteral("Print To PDF"),
                                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                       QStringLiteral("PDF Files (*.pdf)"));
    if (file.isEmpty())
        return false;
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(file);
    return true;
}

void TasPrintTool::Print(QWidget* owner)
{
    // Report windows are not yet part of the program: the main window or
    // the desktop is printed.
    m_printForm->SetActiveWindow(QString(), QString());
    m_printForm->adjustSize();
    m_printForm->move(PlaceDialog(owner ? owner : m_mainWindow, m_printForm.get()));
    if (m_printForm->exec() != QDialog::Accepted)
        return;
    PrintItem(m_printForm->ChosenItem(), m_printForm->ChosenFormat());
}

bool TasPrintTool::PrintItem(TPrintForm::Item item, TPrintForm::Format format)
{
    const TPagesetupTool::Settings& setup = m_pageSetup.Values();
    const bool portrait = setup.Portrait;
    if (item == TPrintForm::Item::Desktop) {
        bool printed = false;
        for (QScreen* screen : QGuiApplication::screens()) {
            const QImage picture = screen->grabWindow(0).toImage();
            if (!picture.isNull() && preparePrinter())
                printed = TasPrinting::PrintPicture(*m_printer, setup, picture, QStringLiteral("Paramora - Desktop"),
                                                    portrait)
                    || printed;
        }
        return printed;
    }
    if (item != TPrintForm::Item::MainWindow || !m_mainWindow)
        return false;
    if (format == TPrintForm::Format::ScreenShot) {
        const QImage picture = m_mainWindow->grab().toImage();
        return preparePrinter()
            && TasPrinting::PrintPicture(*m_printer, setup, picture, m_mainWindow->windowTitle(), portrait);
    }
    const QString tab = m_sources.CurrentTab ? m_sources.CurrentTab() : QString();
    if (const QTableView* grid = m_sources.GridOf ? m_sources.GridOf(tab) : nullptr) {
        if (!grid->model() || grid->model()->rowCount() == 0)
            return false;
        return preparePrinter()
            && TasPrinting::PrintGrid(*m_printer, setup, *grid, QStringLiteral("Main Window - Query"), portrait);
    }
    if (const TasPrinting::ChartRenderer render = m_sources.ChartOf ? m_sources.ChartOf(tab) : nullptr)
        return preparePrinter()
            && TasPrinting::PrintChart(*m_printer, setup, render, QStringLiteral("Main Window - Chart"), portrait);
    return false;
}

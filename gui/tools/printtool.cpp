/*
 * Runs the File menu's printing: the print dialog, the page setup and printer setup dialogs, and
 * the print itself. printItem uses the Sources callbacks to pick what to print (the screens, the
 * report window or the main window's tab) and captures it in a closure. openOutput then points the
 * shared QPrinter at the installed printer or at a temporary PDF. The closure draws through
 * TasPrinting, and closeOutput copies a finished PDF over the user's file. openOutput and
 * closeOutput share m_pdfTemporary and m_pdfTarget, so they must run as a pair, in that order, for
 * each print.
 */
#include "gui/tools/printtool.h"

#include "gui/common/dialogplacement.h"
#include "gui/tools/pagesetupform.h"
#include "project/wholefilewriter.h"
#include "ui/messagedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>

#include <utility>

TasPrintTool::TasPrintTool(QWidget* mainWindow, QString configDirectory, TasMessageDialog& messages, Sources sources,
                           QObject* parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_configDirectory(std::move(configDirectory))
    , m_messages(messages)
    , m_sources(std::move(sources))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The file name is set before loading, so the load reads the default page setup file from the
    // configuration directory.
    m_pageSetup.SetFileName(TPagesetupTool::DefaultFileName());
    m_pageSetup.LoadPageSetup(m_configDirectory);
    m_printForm = std::make_unique<TPrintForm>();
    // The form edits this same page setup object, so its changes reach the next print.
    m_pageSetupForm = std::make_unique<TPageSetupForm>(m_pageSetup, m_configDirectory, messages);
    // The print form's buttons open the other dialogs over the print form itself rather than over
    // the main window.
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
    // A null owner falls back to the main window.
    m_pageSetupForm->ShowPageSetup(owner ? owner : m_mainWindow);
}

void TasPrintTool::PrinterSetup(QWidget* owner)
{
    // The dialog opens on the page setup's orientation, and the user's choice is written back, so
    // the two agree once the dialog closes.
    m_printer->setPageOrientation(m_pageSetup.Values().Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPageSetupDialog dialog(m_printer.get(), owner ? owner : m_mainWindow);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.exec();
    m_pageSetup.SetPortrait(m_printer->pageLayout().orientation() == QPageLayout::Portrait);
}

TasPrintTool::Outcome TasPrintTool::openOutput(QString* error)
{
    // Clears anything left from an earlier print, so closeOutput only sees this one.
    m_pdfTemporary.reset();
    m_pdfTarget.clear();
    // A chooser set through SetPdfChooser forces PDF output even when printers exist. Otherwise,
    // with any printer installed, output goes natively to the selected printer.
    if (!m_pdfChooser && !QPrinterInfo::availablePrinters().isEmpty()) {
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        return Outcome::Printed;
    }
    QString file = m_pdfChooser
        ? m_pdfChooser()
        : QFileDialog::getSaveFileName(m_mainWindow, QStringLiteral("Print To PDF"),
                                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                       QStringLiteral("PDF Files (*.pdf)"));
    // An empty name from the dialog or the chooser means the user cancelled, which shows no
    // message.
    if (file.isEmpty())
        return Outcome::Cancelled;
    // "report" becomes "report.pdf", while "Report.PDF" is kept as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // Checked before anything is printed, so a file that cannot be replaced fails before the
    // printer runs.
    if (!TasWholeFileWriter::CanReplace(file, error))
        return Outcome::Failed;
    // The printer writes where it likes and cannot tell a full disk: it
    // prints into a file of its own, which then replaces the user's whole.
    const QFileInfo target(file);
    // The temporary file lies in the target's directory, and QTemporaryFile fills in the XXXXXX
    // with a unique name.
    m_pdfTemporary = std::make_unique<QTemporaryFile>(target.dir().filePath(QStringLiteral(".print-XXXXXX.pdf")));
    if (!m_pdfTemporary->open()) {
        if (error)
            *error = QStringLiteral("The file %1 could not be written: %2")
                         .arg(QDir::toNativeSeparators(file), m_pdfTemporary->errorString());
        m_pdfTemporary.reset();
        return Outcome::Failed;
    }
    // Closed so the printer can write the file by name. The QTemporaryFile object still owns the
    // file and removes it when reset.
    m_pdfTemporary->close();
    m_pdfTarget = file;
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(m_pdfTemporary->fileName());
    return Outcome::Printed;
}

TasPrintTool::Outcome TasPrintTool::closeOutput(bool printed, QString* error)
{
    // Moving both members out leaves them empty on every return path, and the temporary file is
    // removed when this local goes out of scope.
    const std::unique_ptr<QTemporaryFile> temporary = std::move(m_pdfTemporary);
    const QString target = std::exchange(m_pdfTarget, QString());
    // An empty target means native printing, so the message names the printer instead of a file.
    if (!printed) {
        if (error)
            *error = target.isEmpty() ? QStringLiteral("The printer could not be opened.")
                                      : QStringLiteral("The file %1 could not be written.")
                                            .arg(QDir::toNativeSeparators(target));
        return Outcome::Failed;
    }
    if (!temporary)
        return Outcome::Printed;
    QFile printedFile(temporary->fileName());
    // A PDF that cannot be read back, or is empty, counts as a failed print, and the user's file
    // is left untouched.
    if (!printedFile.open(QIODevice::ReadOnly) || printedFile.size() == 0) {
        if (error)
            *error = QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(target));
        return Outcome::Failed;
    }
    // The printed bytes go to TasWholeFileWriter::WriteFile at the user's path, and its result
    // decides the outcome.
    return TasWholeFileWriter::WriteFile(target, printedFile.readAll(), error) ? Outcome::Printed : Outcome::Failed;
}

void TasPrintTool::Print(QWidget* owner)
{
    // Without a CurrentReport callback, a default ReportWindow has a null Window, and the dialog
    // shows no active window.
    const Sources::ReportWindow report = m_sources.CurrentReport ? m_sources.CurrentReport() : Sources::ReportWindow();
    if (report.Window)
        m_printForm->SetActiveWindow(report.Type, report.Window->windowTitle());
    else
        m_printForm->SetActiveWindow(QString(), QString());
    // The form is resized after its labels change, so it is placed at its new size.
    m_printForm->adjustSize();
    m_printForm->move(PlaceDialog(owner ? owner : m_mainWindow, m_printForm.get()));
    // Cancelling the dialog prints nothing.
    if (m_printForm->exec() != QDialog::Accepted)
        return;
    PrintItem(m_printForm->ChosenItem(), m_printForm->ChosenFormat());
}

bool TasPrintTool::PrintItem(TPrintForm::Item item, TPrintForm::Format format)
{
    QString error;
    const Outcome outcome = printItem(item, format, &error);
    // A Cancelled outcome shows no message; only NothingToPrint and Failed are reported.
    if (outcome == Outcome::NothingToPrint)
        m_messages.ShowMessageDialog(QStringLiteral("There is nothing to print here: a result grid without rows, or "
                                                    "a tab without a grid or a graph."),
                                     MessageType::Information, MessageButton::OK);
    else if (outcome == Outcome::Failed)
        m_messages.ShowMessageDialog(error.isEmpty() ? QStringLiteral("Nothing was printed.") : error,
                                     MessageType::Warning, MessageButton::OK);
    return outcome == Outcome::Printed;
}

TasPrintTool::Outcome TasPrintTool::printItem(TPrintForm::Item item, TPrintForm::Format format, QString* error)
{
    // Copied once and captured by value, so each closure prints with the setup as it was when the
    // print started.
    const TPagesetupTool::Settings setup = m_pageSetup.Values();
    const bool portrait = setup.Portrait;
    std::function<bool()> print;
    if (item == TPrintForm::Item::Desktop) {
        // One job, a page per screen.
        QList<QImage> pictures;
        // Screens whose grab is null are skipped, and each remaining screen gets its own page.
        for (QScreen* screen : QGuiApplication::screens()) {
            const QImage picture = screen->grabWindow(0).toImage();
            if (!picture.isNull())
                pictures << picture;
        }
        if (pictures.isEmpty())
            return Outcome::NothingToPrint;
        // The pictures are grabbed before openOutput can open the PDF file dialog, so that dialog
        // never appears in them.
        print = [this, setup, pictures, portrait] {
            return TasPrinting::PrintPictures(*m_printer, setup, pictures, QStringLiteral("Paramora - Desktop"),
                                              portrait);
        };
    } else if (item == TPrintForm::Item::ActiveWindow) {
        const Sources::ReportWindow report
            = m_sources.CurrentReport ? m_sources.CurrentReport() : Sources::ReportWindow();
        if (!report.Window)
            return Outcome::NothingToPrint;
        const QString title = report.Window->windowTitle();
        // Screen Shot always prints the window's picture, even when it has a chart or a grid.
        if (format == TPrintForm::Format::ScreenShot) {
            const QImage picture = report.Window->grab().toImage();
            print = [this, setup, picture, title, portrait] {
                return TasPrinting::PrintPicture(*m_printer, setup, picture, title, portrait);
            };
        } else if (report.Chart) {
            const TasPrinting::ChartRenderer render = report.Chart;
            print = [this, setup, render, title, portrait] {
                return TasPrinting::PrintChart(*m_printer, setup, render, title, portrait);
            };
        } else if (report.Grid) {
            // The QPointer goes null if the grid is destroyed while the PDF dialog is open.
            const QPointer<QTableView> grid = report.Grid;
            if (!grid->model() || grid->model()->rowCount() == 0)
                return Outcome::NothingToPrint;
            print = [this, setup, grid, title, portrait] {
                // A destroyed grid makes the print false, which closeOutput reports as failed.
                return grid && TasPrinting::PrintGrid(*m_printer, setup, *grid, title, portrait);
            };
        } else {
            return Outcome::NothingToPrint;
        }
    } else if (item == TPrintForm::Item::MainWindow && m_mainWindow) {
        if (format == TPrintForm::Format::ScreenShot) {
            const QImage picture = m_mainWindow->grab().toImage();
            const QString title = m_mainWindow->windowTitle();
            print = [this, setup, picture, title, portrait] {
                return TasPrinting::PrintPicture(*m_printer, setup, picture, title, portrait);
            };
        } else {
            const QString tab = m_sources.CurrentTab ? m_sources.CurrentTab() : QString();
            // For the main window's tab, a grid is printed in preference to a chart when the
            // callbacks give both.
            const QTableView* grid = m_sources.GridOf ? m_sources.GridOf(tab) : nullptr;
            const TasPrinting::ChartRenderer render = m_sources.ChartOf ? m_sources.ChartOf(tab) : nullptr;
            if (grid) {
                if (!grid->model() || grid->model()->rowCount() == 0)
                    return Outcome::NothingToPrint;
                print = [this, setup, grid, portrait] {
                    return TasPrinting::PrintGrid(*m_printer, setup, *grid, QStringLiteral("Main Window - Query"),
                                                  portrait);
                };
            } else if (render) {
                print = [this, setup, render, portrait] {
                    return TasPrinting::PrintChart(*m_printer, setup, render, QStringLiteral("Main Window - Chart"),
                                                   portrait);
                };
            } else {
                return Outcome::NothingToPrint;
            }
        }
    } else {
        return Outcome::NothingToPrint;
    }
    // Output is opened only once there is something to print, so NothingToPrint never asks for a
    // file.
    const Outcome opened = openOutput(error);
    if (opened != Outcome::Printed)
        return opened;
    // print runs between opening and closing. A false result becomes Failed, with a message naming
    // the printer or the file.
    return closeOutput(print(), error);
}

#pragma once

#include "gui/tools/printform.h"
#include "gui/tools/printing.h"
#include "tools/pagesetup.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryFile>

#include <functional>
#include <memory>

class QPrinter;
class QTableView;
class QWidget;
class TPageSetupForm;
class TasMessageDialog;

// The "File" menu's printing: "Print ..." (the print dialog, then the
// print), "Page Setup ..." and "Printer Setup ...". Owns the page setup
// (loaded from and saved to the configuration directory) and the printer.
//
// Where no printer is installed, prints go to a PDF file the user names
// (the printer dialog offers the same on a desktop with printers). Main
// thread.
class TasPrintTool final : public QObject {
    Q_OBJECT
public:
    // What the main window offers to print, by its tab in front.
    struct Sources {
        std::function<QString()> CurrentTab;
        // The result grid of a query tab; null for other tabs.
        std::function<const QTableView*(const QString& tab)> GridOf;
        // Draws the chart of a graph tab; empty for other tabs.
        std::function<TasPrinting::ChartRenderer(const QString& tab)> ChartOf;
        // The report window activated last, while it is open: its kind as
        // the print dialog names it ("Graph Window", "Query Window"), the
        // window and what draws its chart, or its result grid. No window:
        // there is none.
        struct ReportWindow {
            QString Type;
            QPointer<QWidget> Window;
            TasPrinting::ChartRenderer Chart;
            QPointer<QTableView> Grid;
        };
        std::function<ReportWindow()> CurrentReport;
    };

    TasPrintTool(QWidget* mainWindow, QString configDirectory, TasMessageDialog& messages, Sources sources,
                 QObject* parent = nullptr);
    ~TasPrintTool() override;

    TPagesetupTool& PageSetup() { return m_pageSetup; }
    QPrinter& Printer() { return *m_printer; }
    TPrintForm& PrintDialog() { return *m_printForm; }
    TPageSetupForm& PageSetupDialog() { return *m_pageSetupForm; }
    // Names the PDF file of a print when no printer is installed (and in
    // tests); empty: the print is cancelled.
    void SetPdfChooser(std::function<QString()> chooser) { m_pdfChooser = std::move(chooser); }

    void ShowPageSetup(QWidget* owner);
    void PrinterSetup(QWidget* owner);
    // The print dialog; prints what it names when the user presses "Print".
    void Print(QWidget* owner);
    // Prints without the dialog; false when nothing was printed, after
    // telling the user why (unless the user cancelled the file).
    bool PrintItem(TPrintForm::Item item, TPrintForm::Format format);
    // Saves the page setup (when the program ends); false with *error.
    bool Save(QString* error = nullptr);

signals:
    // The help button of a printing dialog.
    void HelpRequested(QWidget* dialog);

private:
    enum class Outcome { Printed, Cancelled, NothingToPrint, Failed };
    Outcome printItem(TPrintForm::Item item, TPrintForm::Format format, QString* error);
    // Points the printer at its output: the installed printer, or a
    // temporary file beside the PDF file the user names (Cancelled when the
    // user names none).
    Outcome openOutput(QString* error);
    // Moves a PDF printed into the temporary file over the user's file,
    // whole or not at all.
    Outcome closeOutput(bool printed, QString* error);

    QWidget* m_mainWindow;
    QString m_configDirectory;
    TasMessageDialog& m_messages;
    Sources m_sources;
    TPagesetupTool m_pageSetup;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<TPrintForm> m_printForm;
    std::unique_ptr<TPageSetupForm> m_pageSetupForm;
    std::function<QString()> m_pdfChooser;
    QString m_pdfTarget;
    std::unique_ptr<QTemporaryFile> m_pdfTemporary;
};

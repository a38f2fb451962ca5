#pragma once

#include "results/exporttablereader.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QTimer;
class QWidget;
class TExcelPostDataThread;
class TResultGrid;
class TasResultViewContext;

// Takes a result grid out of the program: "Export Table To Text File" asks
// for a file ("Save Result As", in the "Export" folder) and writes the grid
// as comma-separated text; "Export Table To Excel" writes it as a .xlsx
// file in the "Export" folder on the spreadsheet worker thread and opens it
// with the desktop's spreadsheet application. Both export the heading row
// and every row of the grid's statement, in the columns the grid shows.
//
// A table of more than ProgressFrom rows is read a step at a time with a
// progress window that can cancel it; one export at a time. Failures are
// told through the program's message dialog. Main thread.
class TasResultExport final : public QObject {
    Q_OBJECT
public:
    static constexpr int ProgressFrom = 5000;
    static constexpr int StepRows = 2000;

    enum class Target { TextFile, Spreadsheet };

    explicit TasResultExport(TasResultViewContext& context, QObject* parent = nullptr);
    ~TasResultExport() override;

    // How a finished spreadsheet is opened; by default with the desktop's
    // application for the file (tests record it instead).
    void SetOpener(std::function<void(const QString& path)> opener) { m_opener = std::move(opener); }

    // Starts exporting grid; sheetName names the spreadsheet's sheet.
    // Returns false when nothing was started (no table, the user cancelled
    // the file dialog, another export under way).
    bool Export(TResultGrid& grid, Target target, QWidget* parent, const QString& sheetName = QString());
    bool Busy() const { return m_reader != nullptr; }
    // Tables of more than progressFrom rows are read stepRows at a time
    // with a progress window.
    void SetSteps(int progressFrom, int stepRows)
    {
        m_progressFrom = progressFrom;
        m_stepRows = qMax(1, stepRows);
    }

signals:
    // A file was written (written) or failed (error says why; empty when
    // the user cancelled).
    void Finished(bool written, const QString& path, const QString& error);

private:
    void step();
    void cancelled();
    void tableRead();
    void spreadsheetDone(bool written, const QString& path, const QString& error);
    void fail(const QString& path, const QString& error);
    void endReading();

    TasResultViewContext& m_context;
    std::unique_ptr<TExcelPostDataThread> m_worker;
    std::function<void(const QString& path)> m_opener;
    std::unique_ptr<TasExportTableReader> m_reader;
    QTimer* m_stepper = nullptr;
    QPointer<QProgressDialog> m_progress;
    Target m_target = Target::TextFile;
    QString m_path;
    QString m_sheet;
    int m_progressFrom = ProgressFrom;
    int m_stepRows = StepRows;
};

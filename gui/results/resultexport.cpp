/*
 * Exports the rows of a result grid to a text file or to a spreadsheet. Export picks the path,
 * lists the visible columns in on-screen order and opens a TasExportTableReader on the grid's SQL.
 * A small table is read at once; a larger one is read in chunks by a zero-interval timer calling
 * step, behind a progress dialog that can cancel. tableRead writes the text file itself or posts a
 * TExcelPostJob to the worker, whose Done callback reaches spreadsheetDone. Each started export
 * ends in one Finished signal, with a message dialog first on failure; a non-null m_reader marks
 * reading under way, and endReading clears that state.
 */
#include "gui/results/resultexport.h"

#include "gui/results/resultgrid.h"
#include "gui/results/resultviewcontext.h"
#include "project/uniquefilename.h"
#include "results/resultsdatabase.h"
#include "results/spreadsheetexportthread.h"
#include "results/statlookup.h"
#include "results/textexport.h"
#include "ui/messagedialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

TasResultExport::TasResultExport(TasResultViewContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_worker(std::make_unique<TExcelPostDataThread>())
    , m_opener([](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    m_stepper = new QTimer(this);
    // A zero interval fires whenever the event loop is idle, so reading goes on in chunks between
    // UI events.
    m_stepper->setInterval(0);
    connect(m_stepper, &QTimer::timeout, this, &TasResultExport::step);
}

TasResultExport::~TasResultExport()
{
    // A job under way is finished, its report dropped with this object.
    m_worker.reset();
}

bool TasResultExport::Export(TResultGrid& grid, Target target, QWidget* parent, const QString& sheetName)
{
    TasResultsDatabase* database = m_context.Database();
    const TasResultTableModel& model = grid.Model();
    // Refused without a Finished signal when busy, without a database or when the grid's model is
    // closed.
    if (Busy() || !database || !model.IsOpen())
        return false;
    const QString folder = m_context.Services().ExportDirectory ? m_context.Services().ExportDirectory()
                                                                 : QDir::homePath();
    QString path;
    if (target == Target::TextFile) {
        const QString chosen = m_context.Services().FileDialogs.SaveFile(
            parent, QStringLiteral("Save Result As"), folder, QString(), QStringLiteral("Text Files (*.txt)"));
        path = TasTextExport::FileNameFor(chosen, folder);
    } else {
        // Spreadsheets need no dialog: the name is made unique in the folder from Results and
        // xlsx.
        path = UniqueFileName(folder, QStringLiteral("Results"), QStringLiteral("xlsx"));
    }
    if (path.isEmpty())
        return false;

    QVector<int> order;
    const QHeaderView* header = grid.horizontalHeader();
    // Maps each on-screen position to its logical column, so a column the user moved is exported
    // where it is shown.
    for (int visual = 0; visual < header->count(); ++visual)
        order << header->logicalIndex(visual);
    // The visual options as they stand: the grids' lookup follows them only
    // once the "Visual" tab is left.
    TasStatLookup visibility;
    visibility.Rebuild(database->StatVisibility());
    const QVector<int> columns = TasExportTable::ExportedColumns(model.FieldNames(), order, &visibility);
    QStringList headings;
    for (int column : columns)
        headings << model.Heading(column);

    auto reader = std::make_unique<TasExportTableReader>();
    QString error;
    if (!reader->Open(*database, model.Sql(), columns, headings, model.TotalRows(), &error)) {
        fail(path, error);
        return false;
    }
    m_reader = std::move(reader);
    m_target = target;
    m_path = path;
    m_sheet = sheetName;
    // Tables of at most m_progressFrom rows are read here with no dialog, calling Step until it
    // reports that nothing is left.
    if (model.TotalRows() <= m_progressFrom) {
        while (m_reader->Step(m_stepRows)) {
        }
        tableRead();
        return true;
    }
    m_progress = new QProgressDialog(QStringLiteral("Exporting %1 rows ...").arg(model.TotalRows()),
                                     QStringLiteral("Cancel"), 0, 1000, parent);
    m_progress->setObjectName(QStringLiteral("ExportProgressForm"));
    m_progress->setWindowTitle(target == Target::TextFile ? QStringLiteral("Export Table To Text File")
                                                          : QStringLiteral("Export Table To Excel"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    // The dialog stays up at full value until endReading hides it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, this, &TasResultExport::cancelled);
    m_progress->show();
    m_stepper->start();
    return true;
}

void TasResultExport::cancelled()
{
    // The path is copied because endReading clears m_path.
    const QString path = m_path;
    endReading();
    emit Finished(false, path, QString());
}

void TasResultExport::step()
{
    if (!m_reader)
        return;
    // Polled as well as signalled, so a cancel is also seen between chunks.
    if (m_progress && m_progress->wasCanceled()) {
        cancelled();
        return;
    }
    const bool more = m_reader->Step(m_stepRows);
    if (m_progress && m_reader->ExpectedRows() > 0)
        m_progress->setValue(int(qMin<qint64>(1000, m_reader->RowsRead() * 1000 / m_reader->ExpectedRows())));
    if (!more)
        tableRead();
}

void TasResultExport::tableRead()
{
    m_stepper->stop();
    const QString path = m_path;
    if (m_reader->Failed()) {
        const QString error = m_reader->ErrorString();
        endReading();
        fail(path, error);
        return;
    }
    // Target and sheet are taken before endReading destroys the reader.
    TasExportTable table = m_reader->TakeTable();
    const Target target = m_target;
    const QString sheet = m_sheet;
    endReading();
    if (target == Target::TextFile) {
        QString error;
        if (!TasTextExport::Write(path, table, &error)) {
            fail(path, error);
            return;
        }
        emit Finished(true, path, QString());
        return;
    }
    TExcelPostJob job;
    job.WorkbookPath = path;
    job.SheetName = sheet;
    job.Table = std::move(table);
    job.Context = this;
    // The worker's result comes back through spreadsheetDone.
    job.Done = [this](bool written, const QString& file, const QString& error) { spreadsheetDone(written, file, error); };
    m_worker->Post(std::move(job));
}

void TasResultExport::spreadsheetDone(bool written, const QString& path, const QString& error)
{
    if (!written) {
        fail(path, error);
        return;
    }
    if (m_opener)
        m_opener(path);
    emit Finished(true, path, QString());
}

void TasResultExport::fail(const QString& path, const QString& error)
{
    if (TasMessageDialog* dialog = m_context.Services().Dialog)
        dialog->ShowMessageDialog(error.isEmpty() ? QStringLiteral("The table could not be exported.") : error,
                                  MessageType::Error, MessageButton::OK);
    emit Finished(false, path, error);
}

void TasResultExport::endReading()
{
    m_stepper->stop();
    m_reader.reset();
    if (m_progress) {
        // Disconnected first, so the dialog no longer reaches this object while it is being
        // dismissed.
        m_progress->disconnect(this);
        m_progress->hide();
        // Deleted later, because this can run inside the dialog's own canceled signal.
        m_progress->deleteLater();
    }
    m_path.clear();
}

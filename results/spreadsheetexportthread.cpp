/*
 * The spreadsheet export worker's queue and loop. Post appends a job under m_lock and wakes the
 * loop. Execute blocks on m_posted, takes the front job, writes it through TasSpreadsheetFile in
 * run, then pauses by how many jobs were queued. Each finish is queued onto m_mailbox so that Done
 * runs on the creating thread. The destructor raises m_stopping before Stop so that a loop blocked
 * in the wait returns.
 */
#include "results/spreadsheetexportthread.h"

#include "results/spreadsheetfile.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

TExcelPostDataThread::TExcelPostDataThread()
    : m_mailbox(std::make_unique<QObject>())
{
    SetPriorityBelowNormal();
    WaitUntilParked(5);
    OpenGate();
}

TExcelPostDataThread::~TExcelPostDataThread()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock so that the wait predicate in Execute sees it; the loop then returns
        // even with jobs still queued.
        m_stopping = true;
    }
    m_posted.notify_all();
    Stop();
}

void TExcelPostDataThread::Post(TExcelPostJob job)
{
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_posted.notify_all();
}

int TExcelPostDataThread::PauseFor(int waiting)
{
    if (waiting > 10)
        return 5;
    if (waiting > 5)
        return 10;
    if (waiting > 1)
        return 20;
    return 150;
}

void TExcelPostDataThread::Execute()
{
    while (!TerminateRequested()) {
        std::optional<TExcelPostJob> job;
        int waiting = 0;
        {
            // Idle, the worker sleeps until a job comes or it is stopped.
            std::unique_lock lock(m_lock);
            m_posted.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            if (m_stopping)
                return;
            // The count includes the job being taken, so one queued job gives 1 and a 150 ms
            // pause, while twelve give 5 ms.
            waiting = int(m_jobs.size());
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        run(*job);
        if (!SleepFor(PauseFor(waiting)))
            break;
    }
}

void TExcelPostDataThread::run(TExcelPostJob& job)
{
    QString error;
    bool written = false;
    const QFileInfo target(job.WorkbookPath);
    // An empty path is refused before any file work; a missing folder is created with all its
    // parents.
    if (job.WorkbookPath.isEmpty())
        error = QStringLiteral("No file was named for the spreadsheet.");
    else if (!target.absoluteDir().exists() && !QDir().mkpath(target.absolutePath()))
        error = QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(target.absolutePath()));
    else
        written = TasSpreadsheetFile::Write(job.WorkbookPath, job.Table, job.SheetName, &error);
    // Without Done the file is still written, but nothing is reported.
    if (!job.Done)
        return;
    // The lambda holds copies of path, error and the QPointer, and Done is moved out of the job.
    // Queued on m_mailbox, it runs in that object's thread, where a deleted Context reads as null.
    QMetaObject::invokeMethod(
        m_mailbox.get(),
        [context = job.Context, done = std::move(job.Done), written, path = job.WorkbookPath, error] {
            if (context)
                done(written, path, error);
        },
        Qt::QueuedConnection);
}

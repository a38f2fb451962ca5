#pragma once

#include "results/exporttable.h"
#include "threads/thread.h"

#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// One spreadsheet export: the table and where it goes. Done is called on
// the thread of Context (the main thread) once the file is written or
// failed, unless Context is gone by then.
struct TExcelPostJob {
    QString WorkbookPath; // the .xlsx file
    QString SheetName;    // empty: "Results"
    TasExportTable Table;
    QPointer<QObject> Context;
    std::function<void(bool written, const QString& path, const QString& error)> Done;
};

// The spreadsheet export worker: takes jobs from its locked list one at a
// time and writes each as a .xlsx file, so that the window never waits for
// a large table to be written. Between jobs it pauses the shorter the more
// jobs wait (PauseFor); with none it sleeps until one is posted. Runs below
// normal priority for the program's life; jobs not yet taken when it is
// destroyed are dropped, a job under way is finished first.
class TExcelPostDataThread final : public TasThread {
public:
    TExcelPostDataThread();
    ~TExcelPostDataThread() override;

    // Queues a job and returns at once.
    void Post(TExcelPostJob job);

    // The pause after a job, by the number of jobs that were waiting when
    // it was taken: more than 10: 5 ms; 6 to 10: 10 ms; 2 to 5: 20 ms;
    // 0 or 1: 150 ms.
    static int PauseFor(int waiting);

protected:
    void Execute() override;

private:
    void run(TExcelPostJob& job);

    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<TExcelPostJob> m_jobs;
    bool m_stopping = false;
    // Lives on the thread that made the worker: each finish is delivered
    // there, where Context is checked; a Context read on the worker thread
    // could be deleted while it is being used.
    std::unique_ptr<QObject> m_mailbox;
};

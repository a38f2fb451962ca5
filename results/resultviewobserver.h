#pragma once

// What a result view (the All Results grid, Quick Query, Advance Query, each
// query report window) is told when the results table changes under it.
// Register views with TasResultsDatabase::AddObserver; they are called in
// the order they were added, all on the main thread.
class TasResultViewObserver {
public:
    virtual ~TasResultViewObserver() = default;

    // Before the table is opened or created: stop recording column widths.
    virtual void SuspendLayoutCapture() = 0;
    // After the table was opened (created false) or newly created (true).
    virtual void ResumeLayoutCapture(bool created) = 0;
    // Before the database is closed: close every query on it now; a cursor
    // still open is closed by the database.
    virtual void CloseResultQuery() = 0;
    // After the database was opened or refreshed: rebuild the SQL and reopen.
    virtual void ReopenResultQuery() = 0;
    // The columns changed: apply visibility, headings and widths.
    virtual void ApplyColumnLayout() = 0;
};

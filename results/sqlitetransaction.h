#pragma once

#include <QString>

#include <sqlite3.h>

// A transaction on a connection that rolls back unless it was committed:
// the constructor begins it, Commit() ends it, and the destructor rolls back
// one still open. A commit that fails while the transaction stays open
// (another connection holding a lock) keeps it open, so that nothing written
// in it is lost and the commit can be tried again.
class TasSqliteTransaction final {
public:
    enum class Mode {
        Deferred,  // the write lock is taken by the first write
        Immediate, // the write lock is taken at once
    };

    // Begins a transaction; IsActive() tells whether it began, *error why
    // not.
    explicit TasSqliteTransaction(sqlite3* db, Mode mode = Mode::Deferred, QString* error = nullptr);
    ~TasSqliteTransaction();
    TasSqliteTransaction(const TasSqliteTransaction&) = delete;
    TasSqliteTransaction& operator=(const TasSqliteTransaction&) = delete;

    bool IsActive() const { return m_active; }
    // Commits. Returns false with *error when the commit failed; the
    // transaction then stays active if the database kept it open.
    bool Commit(QString* error = nullptr);
    // Rolls back an active transaction.
    void Rollback();

private:
    sqlite3* m_db;
    bool m_active = false;
};

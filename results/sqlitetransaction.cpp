#include "results/sqlitetransaction.h"

#include "results/sqlitehandle.h"

TasSqliteTransaction::TasSqliteTransaction(sqlite3* db, Mode mode, QString* error)
    : m_db(db)
{
    m_active = m_db
        && Sqlite::Exec(m_db, mode == Mode::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
                        error);
}

TasSqliteTransaction::~TasSqliteTransaction()
{
    Rollback();
}

bool TasSqliteTransaction::Commit(QString* error)
{
    if (!m_active)
        return false;
    if (Sqlite::Exec(m_db, QStringLiteral("COMMIT"), error)) {
        m_active = false;
        return true;
    }
    // SQLite ends the transaction itself after some errors (a full disk, an
    // I/O error); after others (a busy lock) it stays open.
    m_active = !sqlite3_get_autocommit(m_db);
    return false;
}

void TasSqliteTransaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (!sqlite3_get_autocommit(m_db))
        Sqlite::Exec(m_db, QStringLiteral("ROLLBACK"));
}

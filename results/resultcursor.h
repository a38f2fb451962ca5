#pragma once

#include "engine/valueforms.h"
#include "results/sqlitehandle.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TasResultsDatabase;

// The rows of one read-only query over the results, walked in order. Texts
// come in display form: rule columns by their kind, reals in the user's
// locale, NULL as the empty text.
//
// Made by TasResultsDatabase::OpenQuery. The database owns the connection:
// when it closes, every cursor it made is closed too (Next() returns false,
// IsClosed() true); a cursor may outlive the database object.
class TasResultCursor final {
public:
    ~TasResultCursor();
    TasResultCursor(const TasResultCursor&) = delete;
    TasResultCursor& operator=(const TasResultCursor&) = delete;

    // Moves to the next row. Returns false at the end, on an error
    // (ErrorString() then tells) and once the database has closed.
    bool Next();

    int ColumnCount() const { return int(m_names.size()); }
    const QStringList& ColumnNames() const { return m_names; }
    // Index of a result column by name (any letter case), -1 when none.
    int ColumnIndex(const QString& name) const;

    // Values of the current row.
    QString Text(int column) const;
    qint64 Int64(int column, bool* ok = nullptr) const;
    double Real(int column, bool* ok = nullptr) const;
    bool IsNull(int column) const;
    // The SQLite storage class of a value of the current row (SQLITE_NULL
    // when there is none).
    int Type(int column) const;

    bool IsClosed() const { return !m_statement; }
    QString ErrorString() const { return m_error; }

private:
    friend class TasResultsDatabase;
    TasResultCursor(TasResultsDatabase* owner, TasSqliteStatement statement, QVector<int> kinds,
                    const TasValueFormat& format);
    // Called by the owner when its connection goes away.
    void Detach();
    bool hasValue(int column) const;

    TasResultsDatabase* m_owner = nullptr;
    TasSqliteStatement m_statement;
    QVector<int> m_kinds; // per result column, -1 when not a column of OpResult
    QStringList m_names;
    TasValueFormat m_format;
    QString m_error;
    bool m_onRow = false;
    bool m_done = false;
};

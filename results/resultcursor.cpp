/*
 * Walks the rows of one prepared SQLite statement for a TasResultsDatabase and reads columns as
 * display text, integers or reals. The owner tracks live cursors: the destructor unregisters
 * through forgetCursor, and Detach drops the statement and the owner link, after which Next
 * returns false and the destructor no longer calls the owner. Column reads return values only
 * while Next's last call returned true; otherwise they give empty text or zero.
 */
#include "results/resultcursor.h"

#include "results/resultcolumncodec.h"
#include "results/resultsdatabase.h"

TasResultCursor::TasResultCursor(TasResultsDatabase* owner, TasSqliteStatement statement, QVector<int> kinds,
                                 const TasValueFormat& format)
    : m_owner(owner)
    , m_statement(std::move(statement))
    , m_kinds(std::move(kinds))
    , m_format(format)
{
    // Names are captured once, so ColumnIndex never touches the statement.
    const int count = sqlite3_column_count(m_statement.get());
    for (int i = 0; i < count; ++i)
        m_names << QString::fromUtf8(sqlite3_column_name(m_statement.get(), i));
}

TasResultCursor::~TasResultCursor()
{
    // A detached cursor has no owner to notify.
    if (m_owner)
        m_owner->forgetCursor(this);
}

void TasResultCursor::Detach()
{
    m_statement.reset();
    m_owner = nullptr;
    m_onRow = false;
}

bool TasResultCursor::Next()
{
    // Cleared first, so a failed or finished step leaves no current row.
    m_onRow = false;
    if (!m_statement || m_done)
        return false;
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW) {
        m_onRow = true;
        return true;
    }
    // SQLITE_DONE is a normal end; any other code records the connection's error message.
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement.get())));
    // Ending the statement ends its read transaction, so a finished walk does
    // not hold back the write-ahead log.
    sqlite3_reset(m_statement.get());
    // m_done stops later calls from stepping the reset statement, which would restart the walk
    // from the first row.
    m_done = true;
    return false;
}

int TasResultCursor::ColumnIndex(const QString& name) const
{
    // Compares case-insensitively and returns the first match, or -1 when none matches.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TasResultCursor::hasValue(int column) const
{
    // Needs a current row, a live statement and an in-range column.
    return m_onRow && m_statement && column >= 0 && column < m_names.size();
}

QString TasResultCursor::Text(int column) const
{
    if (!hasValue(column))
        return QString();
    // A column beyond the kinds passed in gets kind -1 and is shown by its stored type.
    return TasResultColumnCodec::ToDisplay(m_format, m_kinds.value(column, -1), m_statement.get(), column);
}

qint64 TasResultCursor::Int64(int column, bool* ok) const
{
    bool valid = false;
    qint64 value = 0;
    if (hasValue(column)) {
        switch (sqlite3_column_type(m_statement.get(), column)) {
        case SQLITE_INTEGER:
            value = sqlite3_column_int64(m_statement.get(), column);
            valid = true;
            break;
        case SQLITE_TEXT:
            // Text is trimmed and parsed, so " 12 " gives 12 while "1.5" fails.
            value = Sqlite::ColumnText(m_statement.get(), column).trimmed().toLongLong(&valid);
            break;
        default:
            break;
        }
    }
    if (ok)
        *ok = valid;
    // Returns 0 whenever ok is set to false.
    return valid ? value : 0;
}

double TasResultCursor::Real(int column, bool* ok) const
{
    bool valid = false;
    double value = 0.0;
    if (hasValue(column)) {
        switch (sqlite3_column_type(m_statement.get(), column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            value = sqlite3_column_double(m_statement.get(), column);
            valid = true;
            break;
        case SQLITE_TEXT:
            // Text goes through the format's real reader, as user input does.
            valid = m_format.ReadReal(Sqlite::ColumnText(m_statement.get(), column), value);
            break;
        default:
            break;
        }
    }
    if (ok)
        *ok = valid;
    return valid ? value : 0.0;
}

bool TasResultCursor::IsNull(int column) const
{
    return !hasValue(column) || sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL;
}

int TasResultCursor::Type(int column) const
{
    // Without a current row the type reads as SQLITE_NULL.
    return hasValue(column) ? sqlite3_column_type(m_statement.get(), column) : SQLITE_NULL;
}

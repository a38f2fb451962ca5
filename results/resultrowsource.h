#pragma once

#include "engine/valueforms.h"
#include "results/resultqueryplan.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <list>
#include <memory>

class TasResultCursor;
class TasResultsDatabase;

// One value of a result row as the views show it.
struct TasResultCell {
    QString Text;        // display form; empty for NULL and while TextPending
    double Number = 0.0; // the value read as a number, when IsNumber
    bool IsNumber = false;
    bool IsNull = true;
    // A real whose display form is made only when it is shown unformatted
    // (most are shown by the statistics lookup instead): see CellText().
    bool TextPending = false;
};
using TasResultRow = QVector<TasResultCell>;

// The rows of one read-only SQL statement over the results, reached by
// position without holding them all: the number of rows comes from SQL, and
// rows are read a window at a time around the positions asked for, the
// last few windows kept (see TasResultQueryPlan for how a window is found).
//
// A statement over whole rows of OpResult reads only the IDs of its rows,
// and then the rows of a window by ID. When an index serves the IDs in the
// statement's order (the index of its sort or filter column), each window's
// IDs are read on their own with LIMIT and OFFSET, which the database skips
// through in the index without returning the rows skipped. When the IDs
// need sorting or the table's rows (a sort over two columns, a filter on a
// column other than the sort's), one walk over the IDs serves every window,
// continued as far as positions are asked for. Rows committed after Open()
// or Refresh() appear at the next Refresh().
//
// Main thread only, like the database. The source keeps a pointer to the
// database between Open() and Close(); its owner closes it when the
// database tells its views to close their queries.
class TasResultRowSource final {
public:
    static constexpr int DefaultWindowRows = 128;
    static constexpr int DefaultKeptWindows = 8;

    TasResultRowSource();
    ~TasResultRowSource();
    TasResultRowSource(const TasResultRowSource&) = delete;
    TasResultRowSource& operator=(const TasResultRowSource&) = delete;

    void SetWindowRows(int rows) { m_windowRows = qMax(1, rows); }

    // Runs sql on the database's read-only connection and counts its rows.
    // Returns false, leaving the source closed with ErrorString() set, when
    // the database is not open or refuses the statement (a statement that
    // would write included).
    bool Open(TasResultsDatabase* database, const QString& sql);
    // Runs the statement again: the row count and the rows may have
    // changed. Returns false (and closes) when it now fails.
    bool Refresh();
    void Close();

    bool IsOpen() const { return m_database != nullptr; }
    QString Sql() const { return m_sql; }
    const TasResultQueryPlan& Plan() const { return m_plan; }
    QString ErrorString() const { return m_error; }

    qint64 RowCount() const { return m_rowCount; }
    const QStringList& ColumnNames() const { return m_columns; }
    // Index of the result column named ID (any letter case), -1 when none.
    int IdColumn() const { return m_idColumn; }

    // The display form of a cell of this source's rows.
    QString CellText(const TasResultCell& cell) const
    {
        return cell.TextPending ? m_format.RealToDisplay(cell.Number) : cell.Text;
    }

    // The row at a position; null when the position is out of range or the
    // rows could not be read (ErrorString() then tells).
    const TasResultRow* Row(qint64 position);
    // The ID of the row at a position, without reading the row when the
    // statement is keyed; false when there is none.
    bool IdAt(qint64 position, qint64& id);
    // The position of the row with this ID among the positions already
    // reached, -1 when it is not among them.
    qint64 PositionOfId(qint64 id) const;

    // The number of windows read from the database since Open(), for tests.
    int WindowReads() const { return m_windowReads; }
    // How the rows are reached: "offset" (around the statement), "direct"
    // (by ID), "index" (IDs by offset in an index) or "walk"; for tests.
    QString AccessName() const;

private:
    struct Window {
        QVector<qint64> Keys; // keyed statements: the IDs of the rows
        QVector<TasResultRow> Rows;
    };
    // How a keyed statement finds the IDs of a window.
    enum class KeyAccess {
        None,   // not keyed: rows by offset around the statement
        Direct, // the table's rows without gaps: ID = first ID + position
        Offset, // the window's IDs by offset in the query over IDs
        Walk,   // one walk over the IDs, kept as it goes
    };

    bool run();
    bool openKeyed();
    bool indexServesKeys();
    bool readWindowKeys(qint64 first, qint64 count, QVector<qint64>& keys);
    bool openOffset();
    bool readCount(const QString& sql, qint64& count);
    bool ensureKeys(qint64 count);
    bool readWindow(qint64 index, Window& window);
    const Window* windowOf(qint64 position);
    void readRow(const TasResultCursor& cursor, TasResultRow& row) const;
    void fail(const QString& error);

    TasResultsDatabase* m_database = nullptr;
    TasValueFormat m_format;
    QString m_sql;
    TasResultQueryPlan m_plan;
    QString m_error;
    QStringList m_columns;
    int m_idColumn = -1;
    qint64 m_rowCount = 0;

    KeyAccess m_access = KeyAccess::None;
    qint64 m_firstId = 0;
    // Walk: the IDs of the positions reached so far, and the walk.
    QVector<qint64> m_keys;
    std::unique_ptr<TasResultCursor> m_keyCursor;
    QString m_idName; // the table's ID column
    QString m_rowSql; // SELECT * FROM OpResult WHERE ID ...

    int m_windowRows = DefaultWindowRows;
    int m_keptWindows = DefaultKeptWindows;
    QHash<qint64, Window> m_windows;
    std::list<qint64> m_recent; // window indexes, most recent first
    int m_windowReads = 0;
};

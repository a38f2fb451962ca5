/*
 * Implements the row source. run() checks the statement by compiling it and plans it, then picks a
 * key access (Direct, Offset, Walk, or None for offset around the statement) and sets the row
 * count. Row, IdAt and PositionOfId go through windowOf, which reads windows of m_windowRows rows
 * on demand and keeps up to m_keptWindows of them, dropping the least recently used first. Keyed
 * windows read IDs first and then the rows by ID; the Walk cursor stays open between calls and is
 * continued as needed. Open must come first; Close and fail reset the state.
 */
#include "results/resultrowsource.h"

#include "results/resultcursor.h"
#include "results/resultsdatabase.h"
#include "results/sqlitehandle.h"

namespace {

const QString TableName = QStringLiteral("OpResult");

// Joins IDs with commas for an IN list, e.g. {7,3,12} gives "7,3,12"; the reserve guesses eight
// characters per ID.
QString idList(const QVector<qint64>& keys)
{
    QString list;
    list.reserve(int(keys.size() * 8));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i > 0)
            list += QLatin1Char(',');
        list += QString::number(keys[i]);
    }
    return list;
}

} // namespace

TasResultRowSource::TasResultRowSource() = default;

TasResultRowSource::~TasResultRowSource() = default;

bool TasResultRowSource::Open(TasResultsDatabase* database, const QString& sql)
{
    // Closing first drops the key cursor of any earlier database before the pointer changes.
    Close();
    m_database = database;
    m_sql = sql;
    return run();
}

bool TasResultRowSource::Refresh()
{
    if (!m_database)
        return false;
    return run();
}

void TasResultRowSource::Close()
{
    m_keyCursor.reset();
    m_database = nullptr;
    m_keys.clear();
    m_windows.clear();
    m_recent.clear();
    m_rowCount = 0;
    m_access = KeyAccess::None;
}

void TasResultRowSource::fail(const QString& error)
{
    // Close clears the database pointer, so Refresh returns false until the next Open. The sql is
    // kept so Sql() still reports what failed, and an empty error gets a generic text.
    const QString sql = m_sql;
    Close();
    m_sql = sql;
    m_error = error.isEmpty() ? QStringLiteral("The query cannot be read") : error;
}

bool TasResultRowSource::run()
{
    // Resets what Close resets, but keeps the database and the sql, and also clears the error and
    // the window read count.
    m_keyCursor.reset();
    m_keys.clear();
    m_windows.clear();
    m_recent.clear();
    m_rowCount = 0;
    m_access = KeyAccess::None;
    m_error.clear();
    m_windowReads = 0;
    if (!m_database || !m_database->IsOpen()) {
        fail(QStringLiteral("The results table is not open"));
        return false;
    }
    const TasResultSchema& schema = m_database->Schema();
    m_format = m_database->ValueFormat();
    // A schema without an ID column gives an empty name, which Make treats as Offset.
    m_idName = schema.IdColumn() >= 0 ? schema.Column(schema.IdColumn()).Name : QString();
    m_plan = TasResultQueryPlan::Make(m_sql, m_idName);
    QString error;
    {
        // Compiling the statement as typed checks it (one statement that
        // only reads) without running it.
        std::unique_ptr<TasResultCursor> check = m_database->OpenQuery(m_sql, &error);
        if (!check) {
            fail(error);
            return false;
        }
        m_columns = check->ColumnNames();
        // Looks up a result column named "ID" in the statement's output; this is separate from
        // m_idName and serves IdAt and PositionOfId when access is None.
        m_idColumn = check->ColumnIndex(QStringLiteral("ID"));
    }
    // If openKeyed fails partway, its key state is dropped and the statement is read by offset
    // instead; openOffset clears the error openKeyed may have left.
    if (m_plan.PlanMode == TasResultQueryPlan::Mode::Keyed && !m_idName.isEmpty() && openKeyed())
        return true;
    m_keyCursor.reset();
    m_keys.clear();
    m_access = KeyAccess::None;
    return openOffset();
}

bool TasResultRowSource::readCount(const QString& sql, qint64& count)
{
    std::unique_ptr<TasResultCursor> cursor = m_database->OpenQuery(sql, &m_error);
    // Reads the first column of the first row; no row or a value that is not an integer gives
    // false, and a query error goes to m_error.
    if (!cursor || !cursor->Next())
        return false;
    bool ok = false;
    count = cursor->Int64(0, &ok);
    return ok;
}

bool TasResultRowSource::openKeyed()
{
    const QString id = Sqlite::QuoteIdentifier(m_idName);
    // m_rowSql ends at the ID column so readWindow can append either a range or an IN list.
    m_rowSql = QLatin1String("SELECT * FROM ") + TableName + QLatin1String(" WHERE ") + id;
    if (m_plan.Natural) {
        // IDs are given out one after the other, so without gaps the row at
        // a position has a known ID. The three are asked apart: together
        // they would walk the table.
        qint64 first = 0;
        qint64 last = 0;
        qint64 count = 0;
        // For example, min 5, max 104 and count 100 satisfy 104 - 5 + 1 == 100, so position p has
        // ID 5 + p. One deleted row gives count 99, and the code falls through to the counted
        // plan.
        if (readCount(QLatin1String("SELECT min(") + id + QLatin1String(") FROM ") + TableName, first)
            && readCount(QLatin1String("SELECT max(") + id + QLatin1String(") FROM ") + TableName, last)
            && readCount(QLatin1String("SELECT count(*) FROM ") + TableName, count) && last - first + 1 == count) {
            m_access = KeyAccess::Direct;
            m_firstId = first;
            // The plan's limit caps the count: Limit 50 over 100 rows gives 50.
            m_rowCount = m_plan.Limit >= 0 ? qMin(m_plan.Limit, count) : count;
            return true;
        }
    }
    qint64 count = 0;
    if (!readCount(m_plan.CountSql, count))
        return false;
    m_rowCount = count;
    if (indexServesKeys()) {
        m_access = KeyAccess::Offset;
        return true;
    }
    m_keyCursor = m_database->OpenQuery(m_plan.KeySql, &m_error);
    if (!m_keyCursor)
        return false;
    m_access = KeyAccess::Walk;
    // The first window's keys now: the walk then reads the same snapshot of
    // the table as the count did.
    return ensureKeys(qMin<qint64>(count, m_windowRows));
}

bool TasResultRowSource::indexServesKeys()
{
    // Skipping rows by offset is cheap only where an index alone gives the
    // IDs in order: no sorting, no reading of the table's rows.
    std::unique_ptr<TasResultCursor> plan =
        m_database->OpenQuery(QLatin1String("EXPLAIN QUERY PLAN ") + m_plan.KeySql, &m_error);
    if (!plan)
        return false;
    // The detail text is the last column of EXPLAIN QUERY PLAN output; the steps are read in
    // order.
    const int detail = plan->ColumnCount() - 1;
    bool served = false;
    while (plan->Next()) {
        const QString step = plan->Text(detail);
        // A temporary b-tree (sorting or duplicate removal) or a multi-index OR means the IDs come
        // only after work over every candidate row.
        if (step.contains(QLatin1String("TEMP B-TREE")) || step.contains(QLatin1String("MULTI-INDEX")))
            return false;
        if (step.startsWith(QLatin1String("SCAN")) || step.startsWith(QLatin1String("SEARCH"))) {
            // Each scan or search step must use a covering index or the integer primary key, and
            // only one such step may appear. A plan with no such step leaves served false.
            if (served || !(step.contains(QLatin1String("COVERING INDEX"))
                            || step.contains(QLatin1String("INTEGER PRIMARY KEY"))))
                return false;
            served = true;
        }
    }
    return served;
}

bool TasResultRowSource::openOffset()
{
    m_error.clear();
    qint64 count = 0;
    // Counts around the whole statement; a failure closes the source through fail.
    if (!readCount(m_plan.OffsetCountSql(), count)) {
        fail(m_error);
        return false;
    }
    m_rowCount = count;
    return true;
}

bool TasResultRowSource::ensureKeys(qint64 count)
{
    // Never asks for more keys than counted, and returns at once when enough are already kept.
    count = qMin(count, m_rowCount);
    if (m_keys.size() >= count)
        return true;
    // Reached without a cursor only when access is not Walk, since the cursor is dropped only once
    // every counted key is kept.
    if (!m_keyCursor)
        return false;
    m_keys.reserve(count);
    while (m_keys.size() < count && m_keyCursor->Next())
        m_keys.append(m_keyCursor->Int64(0));
    if (!m_keyCursor->ErrorString().isEmpty()) {
        m_error = m_keyCursor->ErrorString();
        return false;
    }
    // Fewer rows than counted: the table changed between the two reads.
    if (m_keys.size() < count)
        m_rowCount = m_keys.size();
    // Once every counted key is kept the walk is finished, and its cursor is released.
    if (m_keys.size() == m_rowCount)
        m_keyCursor.reset();
    return true;
}

bool TasResultRowSource::readWindowKeys(qint64 first, qint64 count, QVector<qint64>& keys)
{
    keys.clear();
    switch (m_access) {
    case KeyAccess::Direct:
        // For example, firstId 5, first 128 and count 128 give IDs 133 to 260.
        for (qint64 i = 0; i < count; ++i)
            keys.append(m_firstId + first + i);
        return true;
    case KeyAccess::Walk:
        if (!ensureKeys(first + count))
            return false;
        // The slice can be shorter than asked for when the walk ended early.
        keys = m_keys.mid(first, qMin<qint64>(count, m_keys.size() - first));
        return true;
    case KeyAccess::Offset: {
        const QString window = QLatin1String(" LIMIT ") + QString::number(count) + QLatin1String(" OFFSET ")
            + QString::number(first);
        // A KeySql with its own LIMIT cannot take a second one, so it is wrapped: "SELECT * FROM
        // (... LIMIT 50) LIMIT 128 OFFSET 0".
        const QString sql = m_plan.KeySql.contains(QLatin1String(" LIMIT "))
            ? QString(QLatin1String("SELECT * FROM (") + m_plan.KeySql + QLatin1Char(')') + window)
            : QString(m_plan.KeySql + window);
        std::unique_ptr<TasResultCursor> cursor = m_database->OpenQuery(sql, &m_error);
        if (!cursor)
            return false;
        while (cursor->Next())
            keys.append(cursor->Int64(0));
        if (!cursor->ErrorString().isEmpty()) {
            m_error = cursor->ErrorString();
            return false;
        }
        return true;
    }
    case KeyAccess::None:
        break;
    }
    return false;
}

void TasResultRowSource::readRow(const TasResultCursor& cursor, TasResultRow& row) const
{
    const int columns = cursor.ColumnCount();
    row.resize(columns);
    for (int c = 0; c < columns; ++c) {
        TasResultCell& cell = row[c];
        const int type = cursor.Type(c);
        // NULL cells keep the default empty text. Reals leave their text to CellText, other types
        // take the cursor's text, and every non-null cell gets a number with IsNumber from Real's
        // ok.
        cell.IsNull = type == SQLITE_NULL;
        if (cell.IsNull)
            continue;
        // Reals show in the same display form whatever the column's kind.
        cell.TextPending = type == SQLITE_FLOAT;
        if (!cell.TextPending)
            cell.Text = cursor.Text(c);
        cell.Number = cursor.Real(c, &cell.IsNumber);
    }
}

bool TasResultRowSource::readWindow(qint64 index, Window& window)
{
    // For example, index 2 with 128 rows per window covers positions 256 to 383, with the end
    // capped at the row count.
    const qint64 first = index * m_windowRows;
    const qint64 last = qMin(m_rowCount, first + m_windowRows);
    if (first >= last)
        return false;
    ++m_windowReads;
    window.Keys.clear();
    window.Rows.clear();
    if (m_access == KeyAccess::None) {
        std::unique_ptr<TasResultCursor> cursor = m_database->OpenQuery(m_plan.WindowSql(first, last - first), &m_error);
        if (!cursor)
            return false;
        window.Rows.reserve(last - first);
        // Stops at the expected size even if the statement now returns more rows.
        while (window.Rows.size() < last - first && cursor->Next()) {
            window.Rows.append(TasResultRow());
            readRow(*cursor, window.Rows.back());
        }
        if (!cursor->ErrorString().isEmpty()) {
            m_error = cursor->ErrorString();
            return false;
        }
        return true;
    }

    if (!readWindowKeys(first, last - first, window.Keys))
        return false;
    // No keys, as when the walk ended short, is a successful empty window.
    if (window.Keys.isEmpty())
        return true;
    const QString id = Sqlite::QuoteIdentifier(m_idName);
    // Direct IDs are consecutive, so a range fetches the window, e.g. IDs from 133 to 260; the
    // other accesses list the IDs with IN.
    const QString sql = m_access == KeyAccess::Direct
        ? QString(m_rowSql + QLatin1String(" >= ") + QString::number(window.Keys.first()) + QLatin1String(" AND ") + id
                  + QLatin1String(" <= ") + QString::number(window.Keys.last()))
        : QString(m_rowSql + QLatin1String(" IN (") + idList(window.Keys) + QLatin1Char(')'));
    std::unique_ptr<TasResultCursor> cursor = m_database->OpenQuery(sql, &m_error);
    if (!cursor)
        return false;
    // Rows come in the table's order; they take the places of their IDs.
    QHash<qint64, qsizetype> places;
    places.reserve(window.Keys.size());
    for (qsizetype i = 0; i < window.Keys.size(); ++i)
        places.insert(window.Keys[i], i);
    // A row whose ID does not come back, such as one deleted since its key was read, stays a row
    // with no cells.
    window.Rows.resize(window.Keys.size());
    const int idColumn = cursor->ColumnIndex(m_idName);
    while (cursor->Next()) {
        // places maps each ID to its place in the window; rows with IDs not asked for are skipped.
        const qsizetype place = places.value(cursor->Int64(idColumn), -1);
        if (place >= 0)
            readRow(*cursor, window.Rows[place]);
    }
    if (!cursor->ErrorString().isEmpty()) {
        m_error = cursor->ErrorString();
        return false;
    }
    return true;
}

const TasResultRowSource::Window* TasResultRowSource::windowOf(qint64 position)
{
    if (!m_database || position < 0 || position >= m_rowCount)
        return nullptr;
    // For example, position 300 with 128 rows per window falls in window 2.
    const qint64 index = position / m_windowRows;
    auto found = m_windows.find(index);
    if (found == m_windows.end()) {
        Window window;
        if (!readWindow(index, window))
            return nullptr;
        // Drops the least recently used windows from the back until there is room, and only after
        // a successful read; with the default of 8, at most 8 windows stay.
        while (int(m_recent.size()) >= m_keptWindows) {
            m_windows.remove(m_recent.back());
            m_recent.pop_back();
        }
        found = m_windows.insert(index, std::move(window));
        m_recent.push_front(index);
    } else if (m_recent.front() != index) {
        // A hit moves its window index to the front of the recency list.
        m_recent.remove(index);
        m_recent.push_front(index);
    }
    return &found.value();
}

const TasResultRow* TasResultRowSource::Row(qint64 position)
{
    const Window* window = windowOf(position);
    if (!window)
        return nullptr;
    const qint64 offset = position % m_windowRows;
    // The offset can lie past the rows of a window that came back short; null is returned then.
    return offset < window->Rows.size() ? &window->Rows[offset] : nullptr;
}

bool TasResultRowSource::IdAt(qint64 position, qint64& id)
{
    if (!m_database || position < 0 || position >= m_rowCount)
        return false;
    // Direct and Walk give the ID without reading rows; Offset reads the window's keys through
    // windowOf; None parses the ID from the row's cell.
    if (m_access == KeyAccess::Direct) {
        id = m_firstId + position;
        return true;
    }
    if (m_access == KeyAccess::Walk) {
        if (!ensureKeys(position + 1) || position >= m_keys.size())
            return false;
        id = m_keys[position];
        return true;
    }
    const Window* window = windowOf(position);
    if (!window)
        return false;
    const qint64 offset = position % m_windowRows;
    if (m_access == KeyAccess::Offset) {
        if (offset >= window->Keys.size())
            return false;
        id = window->Keys[offset];
        return true;
    }
    if (offset >= window->Rows.size() || m_idColumn < 0 || m_idColumn >= window->Rows[offset].size())
        return false;
    bool ok = false;
    // The ID comes from the display text of the "ID" result column; text that is not an integer
    // makes this fail.
    id = CellText(window->Rows[offset][m_idColumn]).trimmed().toLongLong(&ok);
    return ok;
}

qint64 TasResultRowSource::PositionOfId(qint64 id) const
{
    switch (m_access) {
    case KeyAccess::Direct:
        // For example, firstId 5 and row count 100 map ID 5 to 0 and ID 104 to 99; ID 105 gives
        // -1.
        return id >= m_firstId && id - m_firstId < m_rowCount ? id - m_firstId : -1;
    case KeyAccess::Walk:
        return m_keys.indexOf(id);
    case KeyAccess::Offset:
        // Offset searches only the kept windows, so a row outside them gives -1 even though it
        // exists.
        for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
            if (const qsizetype i = it->Keys.indexOf(id); i >= 0)
                return it.key() * m_windowRows + i;
        return -1;
    case KeyAccess::None:
        break;
    }
    if (m_idColumn < 0)
        return -1;
    // With access None, the ID's decimal text is compared with the trimmed cell text in the kept
    // windows.
    const QString text = QString::number(id);
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        for (qsizetype i = 0; i < it->Rows.size(); ++i)
            if (m_idColumn < it->Rows[i].size() && CellText(it->Rows[i][m_idColumn]).trimmed() == text)
                return it.key() * m_windowRows + i;
    return -1;
}

QString TasResultRowSource::AccessName() const
{
    switch (m_access) {
    case KeyAccess::Direct:
        return QStringLiteral("direct");
    case KeyAccess::Offset:
        return QStringLiteral("index");
    case KeyAccess::Walk:
        return QStringLiteral("walk");
    case KeyAccess::None:
        break;
    }
    // Access None reports "offset", while access Offset reports "index".
    return QStringLiteral("offset");
}

#pragma once

#include <QString>

// How the rows of a result view's SQL are reached without reading them all.
//
// A query that returns whole rows of OpResult - "Select [Top n] cb.* FROM
// OpResult cb [Where ...]", parts of that form joined by " UNION ", then an
// optional "Order By" and "Limit" - is Keyed: its rows are identified by ID,
// so the view walks a narrow query over the IDs alone (served by the index
// of the sort or filter column) and fetches only the rows it shows, by ID.
// Without a filter and an order the IDs are the table's own, in insertion
// order, and need no walk at all (Natural).
//
// Any other statement is Offset: the rows of a window are read with LIMIT
// and OFFSET around the statement, and counted around it.
struct TasResultQueryPlan {
    enum class Mode { Keyed, Offset };

    Mode PlanMode = Mode::Offset;
    // The statement as it runs: "Select Top n" rewritten to a trailing
    // limit, without blanks, comments and ";" around it.
    QString Statement;

    // Keyed: the IDs of the rows in the statement's order, and their number.
    QString KeySql;
    QString CountSql;
    // Keyed without a filter and an order: the rows are the table's in ID
    // order, cut to Limit rows when Limit >= 0.
    bool Natural = false;
    qint64 Limit = -1;

    // Plans sql (one statement; further statements are left to the engine to
    // refuse). idColumn is the name of the table's ID column.
    static TasResultQueryPlan Make(const QString& sql, const QString& idColumn = QStringLiteral("ID"));

    // Offset: a window of rows and the number of rows.
    QString WindowSql(qint64 offset, qint64 count) const;
    QString OffsetCountSql() const;
};

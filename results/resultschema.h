#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <sqlite3.h>

// One column of OpResult.
struct TasResultColumn {
    enum class Role { Rule, Statistic, Id };
    QString Name;
    Role ColumnRole = Role::Statistic;
    int Kind = 1;  // TasOpType: the rule's kind; statistics are Real, ID Integer
    int Rule = 0;  // k of Op_k, from 1
};

// The columns of one statistic; -1 for a column the table does not have.
struct TasStatisticColumns {
    int Combined = -1;
    int Long = -1;
    int Short = -1;
    int WalkCombined = -1;
    int WalkLong = -1;
    int WalkShort = -1;
};

// The shape of the results table OpResult: Op_1 ... Op_n by rule kind, three
// REAL columns per statistic (<s>, <s>_L, <s>_S), with walk-forward three
// more per statistic (<s>_W, <s>_WL, <s>_WS), then ID.
//
// Column names are found without regard to case, as SQL finds them.
class TasResultSchema final {
public:
    TasResultSchema() = default;

    // The shape of a new table. Statistic names that cannot become columns
    // are left out and listed in refused: blank names, names holding control
    // characters, names that would read as walk-forward rows of the
    // visibility table (ending in "_W", "_WL" or "_WS"), and names whose
    // columns would clash with a column already defined. A repeated name is
    // left out quietly.
    static TasResultSchema Design(const QVector<int>& ruleKinds, const QStringList& statistics, bool walkForward,
                                  QStringList* refused = nullptr);

    // Reads the shape of OpResult in a database. Returns false (and leaves an
    // empty schema) when the table does not exist.
    bool Load(sqlite3* db);

    // CREATE TABLE and CREATE INDEX statements of a new table: the table
    // and the unique key OpKey over the rule columns, which finds recorded
    // cases. ID is the table's integer primary key, so it needs no index of
    // its own. The index of a rule or statistic column (FIndex<m>) is not
    // made with the table: it is made when a query first needs it
    // (TasResultsDatabase), so that storing a case writes the table and the
    // key only. Tables made before kept an FIndex<m> for every column; they
    // work as they are.
    QStringList CreateStatements() const;
    // The index of column i (from 0): "FIndex<i+1>", and the statement that
    // makes it (empty for ID and for a column the table does not have).
    static QString ColumnIndexName(int i);
    QString ColumnIndexStatement(int i) const;

    bool IsEmpty() const { return m_columns.isEmpty(); }
    int ColumnCount() const { return int(m_columns.size()); }
    const TasResultColumn& Column(int i) const { return m_columns[i]; }
    const QVector<TasResultColumn>& Columns() const { return m_columns; }
    QStringList ColumnNames() const;
    // Index of a column by name, -1 when the table has none.
    int IndexOf(const QString& name) const;
    // Index of Op_k, -1 when the table has none.
    int RuleColumn(int k) const;
    int RuleCount() const { return m_ruleCount; }
    int IdColumn() const { return m_idColumn; }
    // The statistics with combined, long and short columns, in order.
    const QStringList& Statistics() const { return m_statistics; }
    // The columns of a statistic by its exact name; null when the table has
    // none of them. Only whole groups count: a name that is one of another
    // statistic's columns (A_L of A) is no statistic, and a name that
    // differs in letter case only (refused when the table was made) is none
    // either.
    const TasStatisticColumns* FindStatistic(const QString& name) const;
    // The key field list: Op_1;Op_2;...;Op_n.
    QString KeyFieldList() const;

    static QString RuleColumnName(int k) { return QStringLiteral("Op_") + QString::number(k); }
    // k of a name Op_k (any letter case), 0 for any other name.
    static int RuleNumberOf(const QString& name);

private:
    void add(const TasResultColumn& column);

    QVector<TasResultColumn> m_columns;
    QHash<QString, int> m_byName; // case-folded name -> index
    QStringList m_statistics;
    QHash<QString, TasStatisticColumns> m_statisticColumns; // by exact name
    int m_ruleCount = 0;
    int m_idColumn = -1;
};

/*
 * Describes the columns of the OpResult table in two ways. Design builds the shape of a new table
 * from rule kinds and statistic names. Load reads an existing table's columns back from SQLite and
 * regroups its statistic columns. Both go through add, which keeps the column list, a case-folded
 * name index, the rule count and the ID position in step. CreateStatements and
 * ColumnIndexStatement turn a schema into SQL. IndexOf, RuleColumn and FindStatistic map names to
 * column positions.
 */
#include "results/resultschema.h"

#include "engine/valueforms.h"
#include "results/resultcolumncodec.h"
#include "results/sqlitehandle.h"
#include "results/statvisibility.h"

#include <QSet>

namespace {

const QString TableName = QStringLiteral("OpResult");
const QString IdName = QStringLiteral("ID");

// Names are compared after Unicode case folding, so "NET_l" and "Net_L" give the same key in
// taken, claimed and m_byName.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// Both control (Other_Control) and format (Other_Format) characters make a name unusable as a
// column.
bool hasControlCharacter(const QString& name)
{
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// The order matters because Design takes mid(3) for the walk-forward group. For example, "Net"
// with walkForward gives Net, Net_L, Net_S, Net_W, Net_WL, Net_WS.
QStringList columnsOf(const QString& statistic, bool walkForward)
{
    QStringList names{statistic, statistic + QLatin1String("_L"), statistic + QLatin1String("_S")};
    if (walkForward)
        names << statistic + QLatin1String("_W") << statistic + QLatin1String("_WL")
              << statistic + QLatin1String("_WS");
    return names;
}

} // namespace

// Rule columns come first, as Op_1..Op_n, each with the kind at ruleKinds[k-1]. Their folded names
// and ID are reserved before any statistic is checked, so statistics named "op_1" or "id" are
// refused.
TasResultSchema TasResultSchema::Design(const QVector<int>& ruleKinds, const QStringList& statistics, bool walkForward,
                                        QStringList* refused)
{
    TasResultSchema schema;
    for (int k = 1; k <= ruleKinds.size(); ++k)
        schema.add({RuleColumnName(k), TasResultColumn::Role::Rule, ruleKinds[k - 1], k});

    QSet<QString> taken;
    for (const TasResultColumn& column : schema.m_columns)
        taken.insert(folded(column.Name));
    taken.insert(folded(IdName));

    QStringList accepted;
    QSet<QString> seen;
    // seen compares exact names, so an exact repeat is skipped without being listed. A name that
    // differs only in case reaches the clash test and is refused: with "Net" then "NET", NET's
    // columns fold onto Net's.
    for (const QString& name : statistics) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        bool usable = !name.trimmed().isEmpty() && !hasControlCharacter(name)
            && !TasStatVisibility::IsWalkForwardName(name);
        // Every column of the name, including the walk-forward ones when asked, must be free. For
        // example, "Net" then "Net_L": Net_L's own column folds onto Net's long column, so Net_L
        // is refused.
        const QStringList all = columnsOf(name, walkForward);
        for (const QString& column : all)
            usable = usable && !taken.contains(folded(column));
        if (!usable) {
            if (refused)
                refused->append(name);
            continue;
        }
        // Claiming an accepted name's columns at once lets later names in the list clash with
        // them.
        for (const QString& column : all)
            taken.insert(folded(column));
        accepted.append(name);
    }
    // All plain groups are added before any walk-forward group, and ID comes last.
    for (const QString& name : accepted)
        for (const QString& column : columnsOf(name, false))
            schema.add({column, TasResultColumn::Role::Statistic, otReal, 0});
    if (walkForward)
        for (const QString& name : accepted)
            for (const QString& column : columnsOf(name, true).mid(3))
                schema.add({column, TasResultColumn::Role::Statistic, otReal, 0});
    schema.add({IdName, TasResultColumn::Role::Id, otInteger, 0});
    schema.m_statistics = accepted;
    return schema;
}

bool TasResultSchema::Load(sqlite3* db)
{
    *this = TasResultSchema();
    TasSqliteStatement info = Sqlite::Prepare(db, QStringLiteral("PRAGMA table_info(") + Sqlite::QuoteIdentifier(TableName)
                                                      + QLatin1Char(')'));
    if (!info)
        return false;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        TasResultColumn column;
        column.Name = Sqlite::ColumnText(info.get(), 1);
        const QString type = Sqlite::ColumnText(info.get(), 2);
        column.Rule = RuleNumberOf(column.Name);
        if (column.Rule > 0) {
            column.ColumnRole = TasResultColumn::Role::Rule;
            const int kind = TasResultColumnCodec::KindOfDeclaredType(type);
            // A declared type the codec does not recognise gives a negative kind, and the rule
            // column is then treated as a string column.
            column.Kind = kind < 0 ? int(otString) : kind;
        } else if (folded(column.Name) == folded(IdName)) {
            column.ColumnRole = TasResultColumn::Role::Id;
            column.Kind = otInteger;
        } else {
            column.ColumnRole = TasResultColumn::Role::Statistic;
            column.Kind = otReal;
        }
        add(column);
    }
    // A statistic is a column whose long and short columns exist and that is
    // not itself one of an earlier statistic's columns; its walk-forward
    // group is <s>_W with <s>_WL and <s>_WS. Plain groups come first.
    QSet<QString> claimed;
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString& name = m_columns[i].Name;
        if (m_columns[i].ColumnRole != TasResultColumn::Role::Statistic || claimed.contains(folded(name)))
            continue;
        // For "Net_W" the partners are Net_WL and Net_WS and the group's base is "Net"; for "Net"
        // they are Net_L and Net_S. Any other name that TasStatVisibility calls walk-forward never
        // starts a group.
        const bool walk = name.endsWith(QLatin1String("_W"));
        if (!walk && TasStatVisibility::IsWalkForwardName(name))
            continue;
        const QString longName = walk ? QString(name + QLatin1Char('L')) : QString(name + QLatin1String("_L"));
        const QString shortName = walk ? QString(name + QLatin1Char('S')) : QString(name + QLatin1String("_S"));
        const int longColumn = IndexOf(longName);
        const int shortColumn = IndexOf(shortName);
        // Partners are found case-insensitively through IndexOf. A partner already claimed by an
        // earlier group is not reused, so no column belongs to two groups.
        if (longColumn < 0 || shortColumn < 0 || claimed.contains(folded(m_columns[longColumn].Name))
            || claimed.contains(folded(m_columns[shortColumn].Name)))
            continue;
        for (int c : {i, longColumn, shortColumn})
            claimed.insert(folded(m_columns[c].Name));
        const QString base = walk ? name.chopped(2) : name;
        // operator[] creates the entry on first use, so a plain group and the walk-forward group
        // of the same base fill one TasStatisticColumns. A walk-forward group without a plain one
        // leaves Combined, Long and Short at -1, and its base stays out of Statistics.
        TasStatisticColumns& group = m_statisticColumns[base];
        if (walk) {
            group.WalkCombined = i;
            group.WalkLong = longColumn;
            group.WalkShort = shortColumn;
        } else {
            group.Combined = i;
            group.Long = longColumn;
            group.Short = shortColumn;
            m_statistics.append(name);
        }
    }
    return !m_columns.isEmpty();
}

// Rule columns are NOT NULL, typed by their kind, and make up OpKey in column order; with two
// rules the key is over Op_1, Op_2. ID declared as INTEGER PRIMARY KEY is the row id.
QStringList TasResultSchema::CreateStatements() const
{
    const QString table = Sqlite::QuoteIdentifier(TableName);
    QStringList definitions;
    QStringList keyFields;
    for (const TasResultColumn& column : m_columns) {
        const QString name = Sqlite::QuoteIdentifier(column.Name);
        switch (column.ColumnRole) {
        case TasResultColumn::Role::Rule:
            definitions << name + QLatin1Char(' ') + TasResultColumnCodec::DeclaredType(column.Kind)
                    + QLatin1String(" NOT NULL");
            keyFields << name;
            break;
        case TasResultColumn::Role::Statistic:
            definitions << name + QLatin1String(" REAL");
            break;
        case TasResultColumn::Role::Id:
            definitions << name + QLatin1String(" INTEGER PRIMARY KEY NOT NULL");
            break;
        }
    }
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QLatin1String(" (")
            + definitions.join(QLatin1String(", ")) + QLatin1Char(')');
    statements << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"OpKey\" ON ") + table + QLatin1String(" (")
            + keyFields.join(QLatin1String(", ")) + QLatin1Char(')');
    return statements;
}

// For example, column 0 gives FIndex1.
QString TasResultSchema::ColumnIndexName(int i)
{
    return QStringLiteral("FIndex") + QString::number(i + 1);
}

QString TasResultSchema::ColumnIndexStatement(int i) const
{
    // Positions out of range and the ID column give an empty string.
    if (i < 0 || i >= m_columns.size() || m_columns[i].ColumnRole == TasResultColumn::Role::Id)
        return QString();
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + Sqlite::QuoteIdentifier(ColumnIndexName(i))
        + QLatin1String(" ON ") + Sqlite::QuoteIdentifier(TableName) + QLatin1String(" (")
        + Sqlite::QuoteIdentifier(m_columns[i].Name) + QLatin1Char(')');
}

const TasStatisticColumns* TasResultSchema::FindStatistic(const QString& name) const
{
    const auto found = m_statisticColumns.constFind(name);
    return found == m_statisticColumns.constEnd() ? nullptr : &found.value();
}

QStringList TasResultSchema::ColumnNames() const
{
    QStringList names;
    for (const TasResultColumn& column : m_columns)
        names << column.Name;
    return names;
}

int TasResultSchema::IndexOf(const QString& name) const
{
    // Returns -1 when no column name folds to this one. If two columns fold alike, the later
    // position wins, because add overwrites the entry.
    return m_byName.value(folded(name), -1);
}

int TasResultSchema::RuleColumn(int k) const
{
    return IndexOf(RuleColumnName(k));
}

// Built from the rule count, so it names Op_1..Op_n whatever case the table uses. For example,
// three rules give "Op_1;Op_2;Op_3".
QString TasResultSchema::KeyFieldList() const
{
    QStringList names;
    for (int k = 1; k <= m_ruleCount; ++k)
        names << RuleColumnName(k);
    return names.join(QLatin1Char(';'));
}

// "op_12" gives 12. "Op_", "Op_0", "Op_012", "Op_1a" and numbers too large for int give 0.
int TasResultSchema::RuleNumberOf(const QString& name)
{
    if (name.size() < 4 || !name.startsWith(QLatin1String("Op_"), Qt::CaseInsensitive))
        return 0;
    const QStringView digits = QStringView(name).mid(3);
    if (digits.front() == QLatin1Char('0'))
        return 0;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const int k = digits.toInt(&ok);
    return ok ? k : 0;
}

// The position is the current count, so it is taken before the append. A folded name already
// present is repointed to the new column.
void TasResultSchema::add(const TasResultColumn& column)
{
    m_byName.insert(folded(column.Name), int(m_columns.size()));
    if (column.ColumnRole == TasResultColumn::Role::Rule)
        ++m_ruleCount;
    if (column.ColumnRole == TasResultColumn::Role::Id)
        m_idColumn = int(m_columns.size());
    m_columns.append(column);
}

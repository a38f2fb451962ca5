/*
 * Turns one SQL statement into a TasResultQueryPlan. The statement has its "Top" clause rewritten
 * and is cut to its first statement. A small parser then walks the scanner's tokens once, left to
 * right, through m_i, and accepts only whole-row selects of OpResult joined by plain UNION, with
 * an optional ORDER BY and LIMIT. When it accepts, Make joins the parts' Where conditions with OR
 * over one alias and builds a query over the ID column alone, plus a count. Otherwise the plan
 * stays Offset, and WindowSql and OffsetCountSql just wrap the statement.
 */
#include "results/resultqueryplan.h"

#include "results/resultsdatabase.h"
#include "results/sqlscanner.h"
#include "results/sqlitehandle.h"

#include <QStringList>

namespace {

const QString TableName = QStringLiteral("OpResult");

// One "Select <a>.* FROM OpResult <a> [Where <condition>]" of a query.
struct WholeRowSelect {
    QString Alias;     // as written, empty when none
    QString Condition; // empty when there is no Where
};

// Parse is called once and must consume every token up to m_end. It fills the selects, the order
// text and the limit text. False means the statement is not whole rows, and the plan stays Offset.
class Parser final {
public:
    explicit Parser(const TasSqlScanner& scanner)
        : m_s(scanner)
        , m_end(scanner.StatementEnd())
    {
    }

    bool Parse()
    {
        for (;;) {
            WholeRowSelect select;
            if (!parseSelect(select))
                return false;
            m_selects.append(select);
            // UNION ALL would repeat a row that two parts both match, which one OR condition
            // cannot reproduce, so only a plain UNION continues the loop.
            if (!m_s.IsWord(m_i, u"UNION"))
                break;
            ++m_i;
            if (m_s.IsWord(m_i, u"ALL") || m_s.IsWord(m_i, u"DISTINCT"))
                return false;
        }
        if (isOrderBy(m_i)) {
            m_i += 2;
            const int first = m_i;
            // The order text runs up to a LIMIT at depth 0; a LIMIT inside parentheses belongs to
            // a subquery and stays part of the order.
            while (m_i < m_end && !(depth0(m_i) && m_s.IsWord(m_i, u"LIMIT")))
                ++m_i;
            if (m_i == first || !acceptOrder(first, m_i - 1))
                return false;
            m_order = m_s.TextBetween(first, m_i - 1).toString();
        }
        if (m_s.IsWord(m_i, u"LIMIT")) {
            const int first = ++m_i;
            if (first >= m_end)
                return false;
            m_limit = m_s.TextBetween(first, m_end - 1).toString();
            // The limit is plain only when it is one number token, as in "LIMIT 50"; "LIMIT 10
            // OFFSET 5" or "LIMIT 5,10" is kept as text but is not plain.
            m_plainLimit = m_end - first == 1 && m_s.At(first).TokenKind == TasSqlToken::Kind::Number;
            m_i = m_end;
        }
        // Without a LIMIT, any tokens left after the selects and the order make the parse fail.
        return m_i == m_end;
    }

    const QVector<WholeRowSelect>& Selects() const { return m_selects; }
    const QString& Order() const { return m_order; }
    const QString& Limit() const { return m_limit; }
    bool PlainLimit() const { return m_plainLimit; }

private:
    bool depth0(int i) const { return m_s.At(i).Depth == 0; }

    bool isOrderBy(int i) const { return i + 1 < m_end && m_s.IsWord(i, u"ORDER") && m_s.IsWord(i + 1, u"BY"); }

    // Words that end a Where condition, or that would give the statement a
    // shape other than whole rows (grouping, other compounds).
    bool endsCondition(int i) const
    {
        return depth0(i)
            && (m_s.IsWord(i, u"UNION") || m_s.IsWord(i, u"LIMIT") || isOrderBy(i) || m_s.IsWord(i, u"GROUP")
                || m_s.IsWord(i, u"HAVING") || m_s.IsWord(i, u"WINDOW") || m_s.IsWord(i, u"INTERSECT")
                || m_s.IsWord(i, u"EXCEPT"));
    }

    static QString unquoted(QStringView name)
    {
        // Strips one pair of SQL quotes, so "OpResult", `OpResult` and [OpResult] all compare
        // equal to OpResult.
        if (name.size() >= 2
            && ((name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))
                || (name.front() == QLatin1Char('`') && name.back() == QLatin1Char('`'))
                || (name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))))
            return name.mid(1, name.size() - 2).toString();
        return name.toString();
    }

    bool isName(int i) const
    {
        return i < m_end
            && (m_s.At(i).TokenKind == TasSqlToken::Kind::Word || m_s.At(i).TokenKind == TasSqlToken::Kind::Identifier);
    }

    // Accepts "SELECT [ALL] * | name.* FROM OpResult [[AS] alias] [WHERE condition]". DISTINCT, a
    // column list or another table fails.
    bool parseSelect(WholeRowSelect& select)
    {
        if (!m_s.IsWord(m_i, u"SELECT"))
            return false;
        ++m_i;
        if (m_s.IsWord(m_i, u"ALL"))
            ++m_i;
        QString starAlias;
        if (m_s.IsSymbol(m_i, QLatin1Char('*'))) {
            ++m_i;
        } else if (isName(m_i) && m_s.IsSymbol(m_i + 1, QLatin1Char('.')) && m_s.IsSymbol(m_i + 2, QLatin1Char('*'))) {
            starAlias = unquoted(m_s.TextOf(m_i));
            m_i += 3;
        } else {
            return false;
        }
        if (!m_s.IsWord(m_i, u"FROM") || !isName(m_i + 1))
            return false;
        if (unquoted(m_s.TextOf(m_i + 1)).compare(TableName, Qt::CaseInsensitive) != 0)
            return false;
        m_i += 2;
        const bool as = m_s.IsWord(m_i, u"AS");
        if (as)
            ++m_i;
        // A name is taken as the alias only when it is not WHERE or a word that ends the
        // condition, so "FROM OpResult ORDER BY" has no alias; an "AS" with no alias after it
        // fails.
        if (isName(m_i) && !m_s.IsWord(m_i, u"WHERE") && !endsCondition(m_i)) {
            select.Alias = m_s.TextOf(m_i).toString();
            ++m_i;
        } else if (as) {
            return false;
        }
        // For example "Select cb.* FROM OpResult cb" matches, "Select x.* FROM OpResult cb" fails,
        // and "Select OpResult.* FROM OpResult" matches against the table name.
        const QString effective = select.Alias.isEmpty() ? TableName : unquoted(select.Alias);
        if (!starAlias.isEmpty() && starAlias.compare(effective, Qt::CaseInsensitive) != 0)
            return false;
        if (m_s.IsWord(m_i, u"WHERE")) {
            const int first = ++m_i;
            while (m_i < m_end && !endsCondition(m_i))
                ++m_i;
            if (m_i == first)
                return false;
            select.Condition = m_s.TextBetween(first, m_i - 1).toString();
        }
        // After the optional Where, the next token must end the condition; a join or a comma after
        // the alias fails here.
        if (m_i < m_end && !endsCondition(m_i))
            return false;
        // Of the ending words only UNION, LIMIT and ORDER BY may follow; GROUP, HAVING, WINDOW,
        // INTERSECT and EXCEPT make the select fail.
        return !(m_i < m_end && !m_s.IsWord(m_i, u"UNION") && !m_s.IsWord(m_i, u"LIMIT") && !isOrderBy(m_i));
    }

    // Terms that are column numbers would name another column in the query
    // over IDs.
    bool acceptOrder(int first, int last) const
    {
        // Splits terms at depth-0 commas; i runs to last + 1 so the last term is closed too. An
        // empty term, or a term that is a single number such as "ORDER BY 2", fails.
        int termStart = first;
        for (int i = first; i <= last + 1; ++i) {
            if (i <= last && !(depth0(i) && m_s.IsSymbol(i, QLatin1Char(','))))
                continue;
            if (i == termStart)
                return false;
            if (i - termStart == 1 && m_s.At(termStart).TokenKind == TasSqlToken::Kind::Number)
                return false;
            termStart = i + 1;
        }
        return true;
    }

    const TasSqlScanner& m_s;
    const int m_end;
    int m_i = 0;
    QVector<WholeRowSelect> m_selects;
    QString m_order;
    QString m_limit;
    bool m_plainLimit = false;
};

} // namespace

TasResultQueryPlan TasResultQueryPlan::Make(const QString& sql, const QString& idColumn)
{
    TasResultQueryPlan plan;
    // The Top rewrite comes before the cut, so the kept statement is the one that actually runs.
    plan.Statement = TasSqlScanner(TasResultsDatabase::RewriteTopClause(sql)).FirstStatement();
    const TasSqlScanner scanner(plan.Statement);
    Parser parser(scanner);
    // An empty statement, no ID column or a failed parse returns the plan in Offset mode, with
    // Statement set.
    if (plan.Statement.isEmpty() || idColumn.isEmpty() || !parser.Parse())
        return plan;

    const QVector<WholeRowSelect>& selects = parser.Selects();
    const QString alias = selects.first().Alias;
    QStringList conditions;
    bool everyRow = false;
    for (const WholeRowSelect& select : selects) {
        // The parts are combined as one condition over one alias.
        if (select.Alias.compare(alias, Qt::CaseInsensitive) != 0)
            return plan;
        // A part without a Where selects every row, so the union is the whole table and no Where
        // is written at all.
        if (select.Condition.isEmpty())
            everyRow = true;
        conditions << select.Condition;
    }
    QString where;
    if (!everyRow) {
        // For example, parts with conditions "A=1" and "B=2" give " WHERE (A=1) OR (B=2)".
        if (conditions.size() == 1)
            where = QLatin1String(" WHERE ") + conditions.first();
        else
            where = QLatin1String(" WHERE (") + conditions.join(QLatin1String(") OR (")) + QLatin1Char(')');
    }
    const QString from = QLatin1String(" FROM ") + TableName + (alias.isEmpty() ? QString() : QLatin1Char(' ') + alias);
    // The ID column is qualified by the alias, or by OpResult when there is none.
    const QString id = (alias.isEmpty() ? TableName : alias) + QLatin1Char('.') + Sqlite::QuoteIdentifier(idColumn);

    plan.PlanMode = Mode::Keyed;
    plan.Natural = where.isEmpty() && parser.Order().isEmpty();
    QString order = parser.Order();
    // Without an order the rows of the table come in ID order; the query
    // over IDs alone could otherwise walk any index.
    if (plan.Natural)
        order = id;
    plan.KeySql = QLatin1String("SELECT ") + id + from + where
        + (order.isEmpty() ? QString() : QLatin1String(" ORDER BY ") + order)
        + (parser.Limit().isEmpty() ? QString() : QLatin1String(" LIMIT ") + parser.Limit());
    // With a limit the count must honour it, so it counts the rows of the ID query as a subquery.
    plan.CountSql = parser.Limit().isEmpty()
        ? QString(QLatin1String("SELECT count(*)") + from + where)
        : QString(QLatin1String("SELECT count(*) FROM (") + plan.KeySql + QLatin1Char(')'));
    // Natural with a limit survives only for a plain, non-negative number: "LIMIT 50" gives Limit
    // 50, while "LIMIT 10 OFFSET 5" or "LIMIT -1" falls back to a non-natural plan with Limit -1.
    if (plan.Natural && !parser.Limit().isEmpty()) {
        bool ok = false;
        plan.Limit = parser.PlainLimit() ? parser.Limit().toLongLong(&ok) : -1;
        if (!ok || plan.Limit < 0) {
            plan.Natural = false;
            plan.Limit = -1;
        }
    }
    return plan;
}

QString TasResultQueryPlan::WindowSql(qint64 offset, qint64 count) const
{
    // For example, offset 256 and count 128 wrap the statement in "LIMIT 128 OFFSET 256", so the
    // statement's own ORDER BY and LIMIT apply first.
    return QLatin1String("SELECT * FROM (") + Statement + QLatin1String(") LIMIT ") + QString::number(count)
        + QLatin1String(" OFFSET ") + QString::number(offset);
}

QString TasResultQueryPlan::OffsetCountSql() const
{
    return QLatin1String("SELECT count(*) FROM (") + Statement + QLatin1Char(')');
}

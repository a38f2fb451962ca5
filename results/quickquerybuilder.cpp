/*
 * Turns the Quick Query filter grid into SQL text and keeps the grid's sort numbers in step with
 * heading clicks. Each criterion is parsed into an operator index and value texts, and each value
 * goes through literalOf. A criterion whose values are not literals gives no condition, so only
 * column names, fixed operators and literals enter the statement. Build joins the Where part, the
 * Explorer's Op_<rule> condition, the Order By part and the Limit. ClickHeading, SavedOrder and
 * RestoreOrder edit or convert the order text and mark that OrderPart reads.
 */
#include "results/quickquerybuilder.h"

#include "project/keyvaluereader.h"
#include "results/sqlitehandle.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isPlainIdentifier(const QString& name)
{
    // A letter or underscore followed by letters, digits or underscores needs no quoting; QChar
    // tests count non-ASCII letters too.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_')))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

TasSortMark nextMark(TasSortMark mark)
{
    switch (mark) {
    case TasSortMark::None:
        return TasSortMark::Ascending;
    case TasSortMark::Ascending:
        return TasSortMark::Descending;
    default:
        return TasSortMark::None;
    }
}

// A value of a criterion as SQL gets it: a number as typed, a quoted text
// as a single-quoted literal; empty for anything else. Only literals are
// let through, so that a criterion can never add SQL of its own.
QString literalOf(const QString& value)
{
    // Accepts forms such as 12, -3.5, 5., .5 and 1e-3; spaces, hex and thousands separators do not
    // match.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression quoted(QStringLiteral("^'((?:[^']|'')*)'$|^\"((?:[^\"]|\"\")*)\"$"));
    if (number.match(value).hasMatch())
        return value;
    const QRegularExpressionMatch match = quoted.match(value);
    if (!match.hasMatch())
        return QString();
    // Capture 1 is the single-quoted form and capture 2 the double-quoted one. Doubled quotes
    // inside are undone first, then every ' is doubled again, so "it's" becomes 'it''s'.
    QString text = match.capturedStart(1) >= 0 ? match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"))
                                               : match.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

QString TasQuickQueryBuilder::CriterionProblem(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const TasQuickQueryCriterion criterion = ParseCriterion(text);
    // -1 means no operator starts the text and no "..." range was found.
    if (criterion.Operator < 0)
        return QStringLiteral("\"%1\" is no criterion: begin with >=, <=, <>, =, > or <, or give a range such as "
                              "10 ... 20").arg(text.trimmed());
    if (criterion.Operator == PatternOperator)
        return QStringLiteral("\"~\" is not supported: use =, <>, >=, <=, > or < with a number or a quoted text");
    // A range checks both ends and every other operator checks its one value; for "10 ... x" the
    // message names x.
    for (const QString& value : criterion.Operator == RangeOperator ? QStringList{criterion.First, criterion.Second}
                                                                    : QStringList{criterion.First}) {
        if (value.isEmpty())
            return QStringLiteral("\"%1\" needs a value: a number, or a text in quotes").arg(text.trimmed());
        if (literalOf(value).isEmpty())
            return QStringLiteral("\"%1\" is not a value: give a number, or a text in quotes").arg(value);
    }
    return QString();
}

const QStringList& TasQuickQueryBuilder::Operators()
{
    static const QStringList operators = {
        QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("="),
        QStringLiteral(">"),  QStringLiteral("<"),  QStringLiteral("~"),  QStringLiteral("..."),
    };
    return operators;
}

TasQuickQueryCriterion TasQuickQueryBuilder::ParseCriterion(const QString& text)
{
    TasQuickQueryCriterion criterion;
    const QString trimmed = text.trimmed();
    // Operators are tried in list order, so ">=" matches before ">" and "<>" before "<". The range
    // form is tried only when no operator starts the text.
    for (int i = 0; i < RangeOperator; ++i) {
        const QString& op = Operators()[i];
        if (trimmed.startsWith(op)) {
            criterion.Operator = i;
            criterion.First = trimmed.mid(op.size()).trimmed();
            return criterion;
        }
    }
    // Searching from position 1 keeps the first end from being empty at 0. For "10 ... 20", dots
    // is 3, giving First "10" and Second "20".
    const qsizetype dots = trimmed.indexOf(QLatin1String("..."), 1);
    if (dots > 0) {
        criterion.Operator = RangeOperator;
        criterion.First = trimmed.left(dots).trimmed();
        criterion.Second = trimmed.mid(dots + 3).trimmed();
    }
    return criterion;
}

QString TasQuickQueryBuilder::ColumnName(const TasQuickQueryColumn& column)
{
    // The field name takes precedence; the heading is used only when there is no field name.
    const QString name = (column.FieldName.isEmpty() ? column.Heading : column.FieldName).trimmed();
    if (name.isEmpty() || isPlainIdentifier(name))
        return name;
    // Brackets cannot hold a "]": such a name is quoted instead.
    if (name.contains(QLatin1Char(']')))
        return Sqlite::QuoteIdentifier(name);
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString TasQuickQueryBuilder::Condition(const QString& columnName, const TasQuickQueryCriterion& criterion)
{
    // "~" is parsed but never turned into SQL.
    if (criterion.Operator < 0 || criterion.Operator == PatternOperator || columnName.isEmpty())
        return QString();
    const QString first = literalOf(criterion.First);
    if (first.isEmpty())
        return QString();
    if (criterion.Operator == RangeOperator) {
        const QString second = literalOf(criterion.Second);
        if (second.isEmpty())
            return QString();
        // Both ends are inclusive: 10 ... 20 on x gives "x >= 10 and x <= 20".
        return columnName + QLatin1String(" >= ") + first + QLatin1String(" and ") + columnName
            + QLatin1String(" <= ") + second;
    }
    // The operator text comes from the fixed list, not from the typed text.
    return columnName + QLatin1Char(' ') + Operators()[criterion.Operator] + QLatin1Char(' ') + first;
}

QString TasQuickQueryBuilder::WherePart(const QVector<TasQuickQueryColumn>& columns)
{
    QString where;
    for (const TasQuickQueryColumn& column : columns) {
        // Blank criteria, and criteria that form no condition, are skipped; CriterionProblem gives
        // the reason for the latter.
        if (column.Criterion.trimmed().isEmpty())
            continue;
        const QString condition = Condition(ColumnName(column), ParseCriterion(column.Criterion));
        if (condition.isEmpty())
            continue;
        where += (where.isEmpty() ? QLatin1String(" Where ") : QLatin1String(" and ")) + condition;
    }
    return where;
}

int TasQuickQueryBuilder::OrderNumber(const QString& text)
{
    int number = 0;
    // Only positive numbers count: 0, negatives and non-numbers give 0, meaning unsorted.
    return KeyValue::ParseInt(text, number) && number > 0 ? number : 0;
}

QString TasQuickQueryBuilder::OrderPart(const QVector<TasQuickQueryColumn>& columns)
{
    QVector<QPair<int, int>> sorted; // number, column
    for (int i = 0; i < columns.size(); ++i)
        if (const int number = OrderNumber(columns[i].OrderText); number > 0 && !ColumnName(columns[i]).isEmpty())
            sorted.append({number, i});
    // The sort is stable, so equal numbers keep left-to-right order: numbers 2, 1, 2 on columns A,
    // B, C give B, A, C.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString order;
    for (const auto& [number, i] : std::as_const(sorted)) {
        order += (order.isEmpty() ? QLatin1String(" Order By ") : QLatin1String(", ")) + ColumnName(columns[i]);
        // Ascending is SQL's default, so only DESC is written; a numbered column with mark None
        // sorts ascending.
        if (columns[i].Mark == TasSortMark::Descending)
            order += QLatin1String(" DESC");
    }
    return order;
}

QString TasQuickQueryBuilder::ExplorerCondition(int rule, const QString& literal)
{
    return QStringLiteral("Op_") + QString::number(rule) + QLatin1String(" = ") + literal;
}

QString TasQuickQueryBuilder::Build(const QString& base, qint64 limit, const QVector<TasQuickQueryColumn>& columns,
                                    const TasQuickQueryExplorer& explorer)
{
    const QString where = WherePart(columns);
    const QString tail = OrderPart(columns)
        + (limit >= 0 ? QLatin1String(" Limit ") + QString::number(limit) : QString());
    // Puts the Explorer condition after the grid's conditions, and starts the Where part itself
    // when the grid has none.
    auto withValue = [&](const QString& literal) -> QString {
        return where + (where.isEmpty() ? QLatin1String(" Where ") : QLatin1String(" and "))
            + ExplorerCondition(explorer.Rule, literal);
    };
    if (explorer.Rule > 0 && explorer.ExplorerMode == TasQuickQueryExplorer::Mode::CurrentSelection
        && explorer.HasCurrent)
        return base + withValue(explorer.CurrentLiteral) + tail;
    if (explorer.Rule > 0 && explorer.ExplorerMode == TasQuickQueryExplorer::Mode::CheckedItems
        && !explorer.CheckedLiterals.isEmpty()) {
        QStringList selects;
        for (const QString& literal : explorer.CheckedLiterals)
            selects << base + withValue(literal);
        // Builds one SELECT per checked literal. The order and limit apply to the UNION as a
        // whole, and UNION also drops duplicate rows.
        return selects.join(QLatin1String(" UNION ")) + tail;
    }
    // The Explorer adds nothing when there is no rule, when CurrentSelection has no current value,
    // or when CheckedItems has no checks.
    return base + where + tail;
}

void TasQuickQueryBuilder::ClickHeading(QVector<TasQuickQueryColumn>& columns, int clicked, bool shift)
{
    if (clicked < 0 || clicked >= columns.size())
        return;
    const TasSortMark next = nextMark(columns[clicked].Mark);
    // A plain click clears every column's order and mark, then gives the clicked column order 1
    // unless it cycled back to none.
    if (!shift) {
        for (TasQuickQueryColumn& column : columns) {
            column.OrderText.clear();
            column.Mark = TasSortMark::None;
        }
        columns[clicked].Mark = next;
        if (next != TasSortMark::None)
            columns[clicked].OrderText = QStringLiteral("1");
        return;
    }
    TasQuickQueryColumn& target = columns[clicked];
    const int own = OrderNumber(target.OrderText);
    // Going back to none removes this number and moves the higher ones down, so orders 1, 2, 3
    // with 2 removed become 1, 2.
    if (next == TasSortMark::None) {
        target.OrderText.clear();
        target.Mark = TasSortMark::None;
        if (own > 0)
            for (TasQuickQueryColumn& column : columns)
                if (const int number = OrderNumber(column.OrderText); number > own)
                    column.OrderText = QString::number(number - 1);
        return;
    }
    target.Mark = next;
    // A column that already has a number only changes its direction.
    if (own > 0)
        return;
    int largest = 0;
    for (const TasQuickQueryColumn& column : std::as_const(columns))
        largest = qMax(largest, OrderNumber(column.OrderText));
    // A new sort key goes after the largest number present, so with 1 and 3 present it gets 4.
    target.OrderText = QString::number(largest + 1);
}

int TasQuickQueryBuilder::SavedOrder(const TasQuickQueryColumn& column)
{
    const int number = OrderNumber(column.OrderText);
    // For example, order 2 descending saves -2; an unnumbered column saves 0 whatever its mark.
    return column.Mark == TasSortMark::Descending ? -number : number;
}

void TasQuickQueryBuilder::RestoreOrder(TasQuickQueryColumn& column, int saved)
{
    // 0 clears both the number and the mark, so a saved unnumbered column restores unsorted.
    if (saved == 0) {
        column.OrderText.clear();
        column.Mark = TasSortMark::None;
        return;
    }
    column.OrderText = QString::number(qAbs(saved));
    column.Mark = saved > 0 ? TasSortMark::Ascending : TasSortMark::Descending;
}

#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The sort mark of a Quick Query column heading.
enum class TasSortMark { None, Ascending, Descending };

// One column of the Quick Query filter grid: the result column it stands
// over, its sort order number (row 1, as typed or set by heading clicks),
// its mark, and the criterion typed under it (row 2).
struct TasQuickQueryColumn {
    QString FieldName;
    QString Heading;
    QString OrderText;
    TasSortMark Mark = TasSortMark::None;
    QString Criterion;
};

// A criterion parsed: the operator's index in Operators() (-1: none) and its
// values as typed.
struct TasQuickQueryCriterion {
    int Operator = -1;
    QString First;
    QString Second;
};

// The Op Explorer's part of a Quick Query: off (Rule 0) or rule k narrowed to
// the current value or to every checked value. Values are SQL literals of
// the stored values.
struct TasQuickQueryExplorer {
    enum class Mode { CurrentSelection, CheckedItems };
    int Rule = 0;
    Mode ExplorerMode = Mode::CurrentSelection;
    bool HasCurrent = false;
    QString CurrentLiteral;
    QStringList CheckedLiterals;
};

// Builds the Quick Query's SQL from its filter grid, its row limit and its
// Op Explorer: the base text, a Where part with one condition per
// criterion (columns from left to right), then the Explorer's condition,
// then an Order By part by the order numbers; the row limit last. With
// checked Explorer values the Where parts of one SELECT per value are joined
// by " UNION ", followed by the order and the limit of the whole.
class TasQuickQueryBuilder final {
public:
    // ">=", "<=", "<>", "=", ">", "<", "~", "...", tested in this order.
    static const QStringList& Operators();
    static constexpr int RangeOperator = 7;
    static constexpr int PatternOperator = 6;

    // The trimmed text's first operator (indexes 0 to 6) with the rest,
    // trimmed, as the value; else "..." after the first character, with the
    // trimmed texts around it; else no operator.
    static TasQuickQueryCriterion ParseCriterion(const QString& text);
    // The column as SQL names it: the field name, or the heading when there
    // is none, trimmed; a name that is not a plain identifier is bracketed
    // ("[Net Profit]"). Empty when both are empty.
    static QString ColumnName(const TasQuickQueryColumn& column);
    // The condition of one criterion on a named column; empty for none ("~",
    // criteria without an operator and values that are no literal give
    // none). Values go in as literals only: a number as typed, a text in
    // single or double quotes as a single-quoted literal; anything else
    // could change what the statement does.
    static QString Condition(const QString& columnName, const TasQuickQueryCriterion& criterion);
    // Why a criterion text forms no valid condition, for the user; empty
    // when it forms one, or is empty.
    static QString CriterionProblem(const QString& text);

    // " Where a and b ..." (empty without conditions).
    static QString WherePart(const QVector<TasQuickQueryColumn>& columns);
    // " Order By x, y DESC ..." (empty without sorted columns).
    static QString OrderPart(const QVector<TasQuickQueryColumn>& columns);
    // The condition of rule k's value ("Op_k = literal").
    static QString ExplorerCondition(int rule, const QString& literal);

    // The whole statement. base is the select without a limit ("Select
    // cb.* FROM OpResult cb"); limit < 0 means no row limit.
    static QString Build(const QString& base, qint64 limit, const QVector<TasQuickQueryColumn>& columns,
                         const TasQuickQueryExplorer& explorer = {});

    // A heading click: the clicked column's mark cycles none, ascending,
    // descending. Without Shift it becomes the only sorted column (order
    // 1); with Shift it is added after the others, changes its direction
    // only, or, going back to none, leaves the order and closes the gap.
    static void ClickHeading(QVector<TasQuickQueryColumn>& columns, int clicked, bool shift);

    // The order as the layout snapshot keeps it: the row-1 number, negative
    // when descending, 0 when not a positive number; and back.
    static int SavedOrder(const TasQuickQueryColumn& column);
    static void RestoreOrder(TasQuickQueryColumn& column, int saved);

    // The row-1 text as an order number; 0 when it is not a positive one.
    static int OrderNumber(const QString& text);
};

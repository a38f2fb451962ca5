/*
 * Holds the Rules tab's grid as rows of text cells, one QString per column, and converts those
 * rows to and from TOptimizationSetupItem. ruleOf builds a rule from a row's target columns plus
 * the value cells, which it copies into TasRuleCells through the cellColumns table. WriteRule goes
 * the other way through TasRuleCells::Of. The # and Name columns are derived: refreshDerived
 * recomputes them from the row's position and the rule's Signature. setData checks edited values
 * with TasRuleCheck against the row's op type and refuses bad ones. CellProblem, RowProblem and
 * FirstProblem run the same check to colour cells and to find the first enabled rule with a bad
 * value.
 */
#include "gui/main/rulesgridmodel.h"

#include "editors/rulefinder.h"
#include "engine/rulecells.h"
#include "engine/rulecheck.h"

#include <QColor>

namespace {

const QStringList& headings()
{
    // Seventeen headings in column order; the first "Id" is the item id, the second the property
    // id.
    static const QStringList names = {
        QStringLiteral("#"),       QStringLiteral("Name"),  QStringLiteral("On"),     QStringLiteral("Alias"),
        QStringLiteral("Hybrid"),  QStringLiteral("Class"), QStringLiteral("Id"),     QStringLiteral("Property"),
        QStringLiteral("Id"),      QStringLiteral("Op Type"), QStringLiteral("MinInc"), QStringLiteral("Op By"),
        QStringLiteral("First"),   QStringLiteral("Last"),  QStringLiteral("Inc"),    QStringLiteral("Fixed"),
        QStringLiteral("List"),
    };
    return names;
}

// The On column stores one of these two texts rather than a bool.
const QString& Yes = TasRuleCells::Yes();
const QString& No = TasRuleCells::No();

// The grid's columns of a rule's cells.
struct CellColumn {
    int Column;
    QString TasRuleCells::*Cell;
};
// Maps each value column to its TasRuleCells member. ruleOf and WriteRule both walk this table, so
// every column listed here is read and written alike.
constexpr CellColumn cellColumns[] = {
    {TasRulesGridModel::ColOn, &TasRuleCells::On},         {TasRulesGridModel::ColHybrid, &TasRuleCells::Hybrid},
    {TasRulesGridModel::ColOpType, &TasRuleCells::OpType}, {TasRulesGridModel::ColMinInc, &TasRuleCells::MinInc},
    {TasRulesGridModel::ColOpBy, &TasRuleCells::OpBy},     {TasRulesGridModel::ColFirst, &TasRuleCells::First},
    {TasRulesGridModel::ColLast, &TasRuleCells::Last},     {TasRulesGridModel::ColInc, &TasRuleCells::Inc},
    {TasRulesGridModel::ColFixed, &TasRuleCells::Fixed},   {TasRulesGridModel::ColList, &TasRuleCells::List},
};

// The value cells and the field of the rule check each one holds.
std::optional<TasRuleCheck::Field> fieldOf(int column)
{
    using Field = TasRuleCheck::Field;
    // Only value columns map to a check field; any other column gives nullopt, and setData and
    // CellProblem then do not validate it.
    switch (column) {
    case TasRulesGridModel::ColFirst:
        return Field::First;
    case TasRulesGridModel::ColLast:
        return Field::Last;
    case TasRulesGridModel::ColInc:
        return Field::Inc;
    case TasRulesGridModel::ColMinInc:
        return Field::MinInc;
    case TasRulesGridModel::ColFixed:
        return Field::Fixed;
    case TasRulesGridModel::ColList:
        return Field::ListEntry;
    default:
        return std::nullopt;
    }
}

} // namespace

TasRulesGridModel::TasRulesGridModel(const TasValueFormat& format, QObject* parent)
    : QAbstractTableModel(parent)
    , m_format(format)
{
}

int TasRulesGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TasRulesGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TasRulesGridModel::Cell(int row, int column) const
{
    // Out-of-range rows or columns give an empty text, so callers may pass any row.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return m_rows[row][column];
}

QVariant TasRulesGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QString& text = m_rows[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // The On cell shows only its check box; its Yes or No text reaches views through
        // CheckStateRole.
        if (index.column() == ColOn)
            return {};
        if (index.column() == ColList)
            return QString(text).replace(QLatin1Char('\n'), QStringLiteral(", "));
        return text;
    case Qt::EditRole:
        return text;
    case Qt::ToolTipRole: {
        const QString problem = CellProblem(index.row(), index.column());
        if (!problem.isEmpty())
            return problem;
        // Without a problem, a list cell's tooltip shows its full entries.
        return index.column() == ColList && !text.isEmpty() ? QVariant(text) : QVariant();
    }
    case Qt::BackgroundRole:
        if (!CellProblem(index.row(), index.column()).isEmpty())
            return QColor(255, 205, 205);
        return {};
    case Qt::CheckStateRole:
        if (index.column() == ColOn)
            return text == Yes ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == ColNumber || index.column() == ColOn)
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

bool TasRulesGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int column = index.column();
    // # and Name are derived, so edits to them are refused.
    if (column == ColNumber || column == ColName)
        return false;
    QString text;
    // Check box toggles arrive as CheckStateRole and text edits as EditRole; any other role is
    // refused.
    if (column == ColOn && role == Qt::CheckStateRole)
        text = value.toInt() == Qt::Checked ? Yes : No;
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // Any On text other than Yes is stored as No.
    if (column == ColOn && text != Yes)
        text = No;
    if (const std::optional<TasRuleCheck::Field> field = fieldOf(column)) {
        // A value that does not read would turn into "0" or reach the nodes
        // as it is: the cell keeps what it had.
        const int kind = SetupNames::OpTypeCode(m_rows[index.row()][ColOpType]);
        // Each non-blank value, one per line for List, is checked against the row's current op
        // type. The first failure emits EditRefused with the check's message and leaves the cell
        // unchanged.
        const TasRuleCheck check(m_format);
        const QStringList values = column == ColList ? TasRuleCells::ListLines(text) : QStringList{text};
        for (const QString& value : values) {
            if (value.trimmed().isEmpty())
                continue;
            const TasRuleCheck::Result r = check.CheckValue(RuleName(index.row()), value, kind, *field);
            if (!r.Passed) {
                emit EditRefused(index.row(), column, r.Message);
                return false;
            }
        }
    }
    m_rows[index.row()][column] = text;
    // The op type decides how every value cell of the row is checked and coloured, so the whole
    // row is repainted.
    if (column == ColOpType)
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    else
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole});
    // Any edit may change the rule's signature, so # and Name are recomputed.
    refreshDerived(index.row());
    if (column == ColAlias)
        emit AliasEdited(index.row(), text);
    return true;
}

Qt::ItemFlags TasRulesGridModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case ColNumber:
    case ColName:
        return flags;
    case ColOn:
        return flags | Qt::ItemIsUserCheckable;
    default:
        return flags | Qt::ItemIsEditable;
    }
}

QVariant TasRulesGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return headings()[section];
}

std::optional<TOptimizationSetupItem> TasRulesGridModel::ruleOf(const Row& cells) const
{
    const int itemType = SetupNames::ItemTypeCode(cells[ColClass]);
    // A negative code means the class text is not known, and no rule is built from the row.
    if (itemType < 0)
        return std::nullopt;
    TOptimizationSetupItem rule;
    rule.ItemType = itemType;
    rule.Alias = cells[ColAlias];
    rule.ItemId = cells[ColItemId];
    rule.Property = cells[ColProperty];
    rule.PropertyId = cells[ColPropertyId];
    TasRuleCells shown;
    for (const CellColumn& c : cellColumns)
        shown.*c.Cell = cells[c.Column];
    shown.WriteTo(rule, m_format);
    return rule;
}

std::optional<TOptimizationSetupItem> TasRulesGridModel::RuleAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return ruleOf(m_rows[row]);
}

QVector<TOptimizationSetupItem> TasRulesGridModel::Rules() const
{
    QVector<TOptimizationSetupItem> rules;
    for (const Row& cells : m_rows) {
        // Rows without a class, such as new blank rows, are skipped.
        if (cells[ColClass].isEmpty())
            continue;
        if (std::optional<TOptimizationSetupItem> rule = ruleOf(cells))
            rules.append(*rule);
    }
    return rules;
}

void TasRulesGridModel::refreshDerived(int row)
{
    Row& cells = m_rows[row];
    // # is the 1-based position; Name is the rule's Signature, or empty when no rule can be built.
    const QString number = QString::number(row + 1);
    const std::optional<TOptimizationSetupItem> rule = ruleOf(cells);
    const QString name = rule ? rule->Signature() : QString();
    // Sends no signal when neither cell changed.
    if (cells[ColNumber] == number && cells[ColName] == name)
        return;
    cells[ColNumber] = number;
    cells[ColName] = name;
    emit dataChanged(index(row, ColNumber), index(row, ColName), {Qt::DisplayRole, Qt::EditRole});
}

bool TasRulesGridModel::aliasShownElsewhere(const QString& alias, int row) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (r != row && m_rows[r][ColAlias] == alias)
            return true;
    }
    return false;
}

bool TasRulesGridModel::WriteRule(int row, const TOptimizationSetupItem& rule)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    Row& cells = m_rows[row];
    const TasRuleCells shown = TasRuleCells::Of(rule, m_format);
    for (const CellColumn& c : cellColumns)
        cells[c.Column] = shown.*c.Cell;
    cells[ColClass] = SetupNames::ItemTypes.value(rule.ItemType);
    cells[ColItemId] = rule.ItemId;
    cells[ColProperty] = rule.Property;
    cells[ColPropertyId] = rule.PropertyId;
    bool aliasWritten = false;
    // Writing fills only an empty alias cell, and only with an alias no other row shows, so a
    // user's alias is never overwritten and never copied onto a second row.
    if (cells[ColAlias].isEmpty() && !rule.Alias.isEmpty() && !aliasShownElsewhere(rule.Alias, row)) {
        cells[ColAlias] = rule.Alias;
        aliasWritten = true;
    }
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    refreshDerived(row);
    if (aliasWritten)
        emit AliasWritten();
    // The return value tells whether the alias was written; AliasWritten is emitted after the row
    // is refreshed.
    return aliasWritten;
}

int TasRulesGridModel::PutRule(const TOptimizationSetupItem& rule)
{
    // Updates the first row whose target matches according to IsRuleOf. Otherwise it appends a
    // row, but only for an enabled rule: a disabled rule without a row returns -1 and adds
    // nothing.
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row& cells = m_rows[row];
        if (IsRuleOf(rule, SetupNames::ItemTypeCode(cells[ColClass]), cells[ColItemId], cells[ColProperty],
                     cells[ColPropertyId])) {
            WriteRule(row, rule);
            return row;
        }
    }
    if (!rule.Enable)
        return -1;
    const int row = AddBlankRow();
    WriteRule(row, rule);
    return row;
}

int TasRulesGridModel::AddBlankRow()
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // Every cell but # starts empty; with no class, the row is skipped by Rules and not checked.
    Row cells(ColumnCount);
    cells[ColNumber] = QString::number(row + 1);
    m_rows.append(cells);
    endInsertRows();
    return row;
}

void TasRulesGridModel::RemoveRule(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // Later rows move up one place, so their # cells and thus their RuleName text are renumbered.
    for (int r = row; r < m_rows.size(); ++r)
        refreshDerived(r);
}

void TasRulesGridModel::Clear()
{
    // Sends no reset when the grid is already empty.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TasRulesGridModel::SetRules(const QVector<TOptimizationSetupItem>& rules)
{
    // Rebuilds from scratch; a rule's alias is written unless an earlier row already shows it.
    Clear();
    for (const TOptimizationSetupItem& rule : rules)
        WriteRule(AddBlankRow(), rule);
}

QStringList TasRulesGridModel::Choices(int row, int column) const
{
    switch (column) {
    case ColHybrid:
        return TasRuleCells::HybridChoices();
    case ColClass:
        return SetupNames::ItemTypes;
    case ColProperty:
        // The property choices follow the row's current class text.
        return SetupNames::PropertiesOf(SetupNames::ItemTypeCode(Cell(row, ColClass)));
    case ColOpType:
        return SetupNames::OpTypes;
    case ColOpBy:
        return SetupNames::OpBys;
    default:
        return {};
    }
}

QString TasRulesGridModel::ListEditorText(int row) const
{
    const std::optional<TOptimizationSetupItem> rule = RuleAt(row);
    // Passes the row's rule when one can be built, otherwise null.
    return TasRuleCells::ListEditorText(Cell(row, ColList), rule ? &*rule : nullptr, m_format);
}

QString TasRulesGridModel::RuleName(int row) const
{
    const QString name = Cell(row, ColName);
    // Row index 2 named "X" gives "Rule 3 (X)"; an unnamed row gives "Rule 3".
    return name.isEmpty() ? QStringLiteral("Rule %1").arg(row + 1) : QStringLiteral("Rule %1 (%2)").arg(row + 1).arg(name);
}

QString TasRulesGridModel::CellProblem(int row, int column) const
{
    const std::optional<TasRuleCheck::Field> field = fieldOf(column);
    // Non-value columns and rows without a class report no problem.
    if (!field || Cell(row, ColClass).isEmpty())
        return {};
    const int kind = SetupNames::OpTypeCode(Cell(row, ColOpType));
    const TasRuleCheck check(m_format);
    const QString cell = Cell(row, column);
    const QStringList values = column == ColList ? TasRuleCells::ListLines(cell) : QStringList{cell};
    // Blank values are skipped, and the message of the first value that fails is returned.
    for (const QString& value : values) {
        if (value.trimmed().isEmpty())
            continue;
        const TasRuleCheck::Result r = check.CheckValue(RuleName(row), value, kind, *field);
        if (!r.Passed)
            return r.Message;
    }
    return {};
}

QString TasRulesGridModel::RowProblem(int row) const
{
    const std::optional<TOptimizationSetupItem> rule = RuleAt(row);
    if (!rule)
        return {};
    // Ranges are the rule check's at Start, on the rules as taken from the
    // grid; here only what the taking would hide (a text read as "0").
    for (int column : {ColFirst, ColLast, ColInc, ColMinInc, ColFixed, ColList}) {
        // The column order decides which problem is reported when several cells fail.
        const QString problem = CellProblem(row, column);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString TasRulesGridModel::FirstProblem(int* row) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        // Only rules whose On cell is Yes are checked. The row goes through the pointer only when
        // a problem is found, and a null pointer is allowed.
        if (m_rows[r][ColOn] != Yes)
            continue;
        const QString problem = RowProblem(r);
        if (problem.isEmpty())
            continue;
        if (row)
            *row = r;
        return problem;
    }
    return {};
}

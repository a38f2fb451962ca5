/*
 * A Qt table model that holds one indicator's parameters as rows of display strings, one string
 * per column. Load builds the rows from what the node reports and from any matching existing
 * rules. User edits go through setData into SetCell, which is the one place that emits
 * dataChanged. RuleOf and Rules turn rows back into rules through the cellColumns table and
 * TasRuleCells, and Check finds the first cell that would not read in its kind. RuleOf yields
 * nothing until Load has set an indicator, and Clear undoes that.
 */
#include "editors/parametereditormodel.h"

#include "editors/rulefinder.h"
#include "engine/rangecheck.h"
#include "engine/rulecells.h"
#include "engine/rulecheck.h"

namespace {

const QString& yes() { return TasRuleCells::Yes(); }
const QString& no() { return TasRuleCells::No(); }

// These are the kinds that get a numeric range by default and whose value cells are read as their
// kind.
bool numericKind(int kind)
{
    return kind == otInteger || kind == otReal || kind == otDate || kind == otTime;
}

// The grid's columns of a rule's cells.
struct CellColumn {
    int Column;
    QString TasRuleCells::*Cell;
};
// This one table maps both ways: Load copies rule cells into columns, and RuleOf copies columns
// back into cells. Name and Current are not in it, so they never reach a rule.
constexpr CellColumn cellColumns[] = {
    {TasParameterEditorModel::ColOn, &TasRuleCells::On},         {TasParameterEditorModel::ColType, &TasRuleCells::OpType},
    {TasParameterEditorModel::ColMinInc, &TasRuleCells::MinInc}, {TasParameterEditorModel::ColOpBy, &TasRuleCells::OpBy},
    {TasParameterEditorModel::ColFrom, &TasRuleCells::First},    {TasParameterEditorModel::ColTo, &TasRuleCells::Last},
    {TasParameterEditorModel::ColInc, &TasRuleCells::Inc},       {TasParameterEditorModel::ColFixed, &TasRuleCells::Fixed},
    {TasParameterEditorModel::ColList, &TasRuleCells::List},     {TasParameterEditorModel::ColHybrid, &TasRuleCells::Hybrid},
};

} // namespace

TasParameterEditorModel::TasParameterEditorModel(const TasValueFormat& format, QObject* parent)
    : QAbstractTableModel(parent)
    , m_format(format)
{
}

int TasParameterEditorModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TasParameterEditorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TasParameterEditorModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Each row has ColumnCount strings because Load creates each one with that size, so any valid
    // index can be read directly.
    const QString& text = m_rows[index.row()][index.column()];
    if (index.column() == ColOn) {
        // The check box shows "Y" and "N".
        if (role == Qt::CheckStateRole)
            return text == yes() ? Qt::Checked : Qt::Unchecked;
        // The On column shows no text, only its check state; its Y or N text is reachable through
        // the edit role alone.
        return role == Qt::EditRole ? QVariant(text) : QVariant();
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text;
    return {};
}

bool TasParameterEditorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // Name, Current and Type carry neither flag, so edits to them are refused here.
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QString text;
    if (role == Qt::CheckStateRole && index.column() == ColOn)
        text = value.value<Qt::CheckState>() == Qt::Checked ? yes() : no();
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // Any On text other than the Yes value becomes No, so the column only ever holds those two
    // values, whichever role wrote it.
    if (index.column() == ColOn && text != yes())
        text = no();
    SetCell(index.row(), index.column(), text);
    return true;
}

Qt::ItemFlags TasParameterEditorModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case ColName:
    case ColCurrent:
    case ColType:
        return f;
    case ColOn:
        return f | Qt::ItemIsUserCheckable;
    default:
        return f | Qt::ItemIsEditable;
    }
}

QVariant TasParameterEditorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    // The entries follow the Column enum order; the On column has an empty heading because it
    // shows only a check box.
    static const char* const headings[ColumnCount] = {"",   "Parameter Name", "Current", "Type",  "Min Inc", "Op By",
                                                      "From", "To",           "Inc",     "Fixed", "List",    "Hybrid"};
    return QString::fromLatin1(headings[section]);
}

QVector<int> TasParameterEditorModel::Load(int indicator, bool isSystem, const QStringList& names,
                                           const QStringList& types, const QStringList& values,
                                           const QVector<TOptimizationSetupItem>& rules)
{
    // The whole grid is replaced, so the model is reset rather than having rows inserted or
    // removed.
    beginResetModel();
    m_indicator = indicator;
    m_isSystem = isSystem;
    m_rows.clear();
    QVector<int> fresh;
    const QString id = QString::number(indicator);
    const QString parameter = QStringLiteral("Parameter");
    for (int p = 0; p < names.size(); ++p) {
        Row cells(ColumnCount);
        cells[ColName] = names[p].trimmed();
        cells[ColType] = types.value(p).trimmed();
        cells[ColCurrent] = values.value(p).trimmed();
        // An existing rule is matched on the indicator number, "Parameter" and the parameter's
        // position as text. RuleOf writes the same PropertyId, so a saved rule finds its row
        // again.
        if (const TOptimizationSetupItem* rule = FindRule(rules, itIndicator, id, parameter, QString::number(p))) {
            const TasRuleCells shown = TasRuleCells::Of(*rule, m_format);
            for (const CellColumn& c : cellColumns)
                cells[c.Column] = shown.*c.Cell;
        } else {
            cells[ColOn] = no();
            cells[ColHybrid] = TasRuleCells::MonteCarlo();
            const QString& current = cells[ColCurrent];
            cells[ColFixed] = current;
            // For a numeric parameter, the range starts and ends at the current value. For
            // example, current "14" gives From 14, To 14, Inc 1 and Fixed 14.
            if (numericKind(SetupNames::OpTypeCode(cells[ColType]))) {
                cells[ColMinInc] = QStringLiteral("1");
                cells[ColOpBy] = SetupNames::OpBys.value(obRange);
                cells[ColFrom] = current;
                cells[ColTo] = current;
                cells[ColInc] = QStringLiteral("1");
            } else {
                // A non-numeric parameter defaults to a list and is reported back so that the
                // caller can fill its List cell with the node's offered values.
                cells[ColOpBy] = SetupNames::OpBys.value(obList);
                fresh.append(p);
            }
        }
        m_rows.append(cells);
    }
    endResetModel();
    // Row indexes equal parameter indexes because Load makes exactly one row per name.
    return fresh;
}

void TasParameterEditorModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    // Setting the indicator to -1 makes RuleOf, and so Rules, return nothing until the next Load.
    m_indicator = -1;
    m_isSystem = false;
    endResetModel();
}

void TasParameterEditorModel::SetOffered(int row, const QStringList& offered)
{
    QStringList lines;
    for (const QString& value : offered)
        lines.append(value.trimmed());
    // Each offered value is trimmed before the values are joined into the cell's list text.
    SetCell(row, ColList, TasRuleCells::ListText(lines));
}

QString TasParameterEditorModel::AliasOf(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    QString name = m_rows[row][ColName];
    // Only spaces are removed. For example, indicator 3 with "Fast Length" gives "I3FastLength", a
    // system gives "SysFastLength", and a blank name on row 0 gives "I3Param1".
    name.remove(QLatin1Char(' '));
    const QString prefix = m_isSystem ? QStringLiteral("Sys") : QLatin1String("I") + QString::number(m_indicator);
    if (name.trimmed().isEmpty())
        return prefix + QLatin1String("Param") + QString::number(row + 1);
    return prefix + name;
}

std::optional<TOptimizationSetupItem> TasParameterEditorModel::RuleOf(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_indicator < 0)
        return std::nullopt;
    const Row& cells = m_rows[row];
    TOptimizationSetupItem rule;
    rule.ItemType = itIndicator;
    rule.ItemId = QString::number(m_indicator);
    rule.Property = QStringLiteral("Parameter");
    rule.PropertyId = QString::number(row);
    rule.Alias = AliasOf(row);
    // The cells are built fresh from the grid's current text, so unsaved edits go into the rule,
    // and WriteTo converts them from display form through the format.
    TasRuleCells shown;
    for (const CellColumn& c : cellColumns)
        shown.*c.Cell = cells[c.Column];
    shown.WriteTo(rule, m_format);
    return rule;
}

QVector<TOptimizationSetupItem> TasParameterEditorModel::Rules() const
{
    QVector<TOptimizationSetupItem> rules;
    for (int row = 0; row < m_rows.size(); ++row)
        if (std::optional<TOptimizationSetupItem> rule = RuleOf(row))
            rules.append(*rule);
    return rules;
}

QString TasParameterEditorModel::ListEditorText(int row) const
{
    const std::optional<TOptimizationSetupItem> rule = RuleOf(row);
    // The rule comes from the current cells, so the list editor sees an edited range even before
    // the rules are taken.
    return TasRuleCells::ListEditorText(Cell(row, ColList), rule ? &*rule : nullptr, m_format);
}

std::optional<TasParameterEditorModel::Problem> TasParameterEditorModel::Check() const
{
    using Field = TasRuleCheck::Field;
    // Rows are checked in order, and within a row the cells are checked as Min Inc, From, To, Inc,
    // Fixed, then each List line; the first refusal ends the check.
    const TasRuleCheck check(m_format);
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row& cells = m_rows[row];
        const int kind = SetupNames::OpTypeCode(cells[ColType]);
        // A blank name is labelled by its alias, so every message names its parameter.
        const QString name = cells[ColName].trimmed().isEmpty() ? AliasOf(row) : cells[ColName].trimmed();
        // Cells the row's operation does not use may stay empty; whatever a
        // cell holds goes into the rule, so it must read as the grid would
        // read it.
        auto refusal = [&](int column, Field field, const QString& text) -> std::optional<Problem> {
            if (text.trimmed().isEmpty())
                return std::nullopt;
            const TasRuleCheck::Result r = check.CheckValue(
                name, text, kind, field, headerData(column, Qt::Horizontal).toString());
            if (r.Passed)
                return std::nullopt;
            return Problem{row, column, r.Message};
        };
        const std::pair<int, Field> values[] = {{ColMinInc, Field::MinInc}, {ColFrom, Field::First},
                                                {ColTo, Field::Last},       {ColInc, Field::Inc},
                                                {ColFixed, Field::Fixed}};
        for (const auto& [column, field] : values)
            if (std::optional<Problem> p = refusal(column, field, cells[column]))
                return p;
        // Each list line is checked by itself; a bad line reports the List column, not the line.
        for (const QString& line : TasRuleCells::ListLines(cells[ColList]))
            if (std::optional<Problem> p = refusal(ColList, Field::ListEntry, line))
                return p;
        // Date and time ranges read in the locale's forms, which the range
        // check does not know.
        if (cells[ColOn] != yes() || SetupNames::OpByCode(cells[ColOpBy]) != obRange
            || (kind != otInteger && kind != otReal))
            continue;
        const TasRangeCheckResult range
            = CheckRange(cells[ColFrom], cells[ColTo], cells[ColInc], kind == otInteger, 0, name, m_format.Locale());
        if (!range.Passed) {
            // Any focus other than Maximum or Step points at From.
            const int column = range.Focus == TasRangeCheckResult::Maximum ? ColTo
                : range.Focus == TasRangeCheckResult::Step                 ? ColInc
                                                                           : ColFrom;
            return Problem{row, column, range.Message};
        }
    }
    return std::nullopt;
}

void TasParameterEditorModel::SetAllOn(bool on)
{
    // Each row goes through SetCell, so only rows whose state actually changes emit dataChanged.
    for (int row = 0; row < m_rows.size(); ++row)
        SetCell(row, ColOn, on ? yes() : no());
}

QString TasParameterEditorModel::Cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return QString();
    return m_rows[row][column];
}

void TasParameterEditorModel::SetCell(int row, int column, const QString& text)
{
    // Out-of-range cells and unchanged text are ignored silently, so callers need not check
    // bounds, and views are not told of changes that did not happen.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount || m_rows[row][column] == text)
        return;
    m_rows[row][column] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
}

QStringList TasParameterEditorModel::Choices(int column)
{
    // Every other column is free text and has no choices.
    if (column == ColOpBy)
        return SetupNames::OpBys;
    if (column == ColHybrid)
        return TasRuleCells::HybridChoices();
    return {};
}

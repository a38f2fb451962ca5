/*
 * Presents a TasStatVisibility it does not own as a flat Qt table model. The B, L, S and Delete
 * cells appear only as check states mapped from "T"/"F", Dec and Color as edit text, and
 * Statistics as read-only text. Each accepted write goes to the table and then emits dataChanged
 * and Edited, with SideToggled added for B, L and S. SetTable and Reload reset the model so that
 * views read the row count again.
 */
#include "results/statvisibilitymodel.h"

#include "results/statvisibility.h"

namespace {

const QString True = QStringLiteral("T");
const QString False = QStringLiteral("F");

} // namespace

TasStatVisibilityModel::TasStatVisibilityModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TasStatVisibilityModel::SetTable(TasStatVisibility* table)
{
    // The reset brackets the pointer swap, so views drop their indexes into the old table before
    // they read the new one.
    beginResetModel();
    m_table = table;
    endResetModel();
}

void TasStatVisibilityModel::Reload()
{
    // An empty reset: the table was changed outside the model, and views query every row and cell
    // again.
    beginResetModel();
    endResetModel();
}

bool TasStatVisibilityModel::IsCheckColumn(int column)
{
    return column == TasStatVisibility::ColB || column == TasStatVisibility::ColL || column == TasStatVisibility::ColS
        || column == TasStatVisibility::ColDelete;
}

void TasStatVisibilityModel::ToggleAll(int column)
{
    if (!m_table || m_table->RowCount() == 0
        || !(column == TasStatVisibility::ColB || column == TasStatVisibility::ColL || column == TasStatVisibility::ColS))
        return;
    // An empty or "F" first cell turns the whole column to "T"; only a "T" there clears the column
    // to "F".
    const QString value = m_table->Cell(0, column) != True ? True : False;
    for (int row = 0; row < m_table->RowCount(); ++row)
        m_table->SetCell(row, column, value);
    // One notice covers the whole column, and no SideToggled is emitted for this bulk toggle.
    emit dataChanged(index(0, column), index(m_table->RowCount() - 1, column));
    emit Edited();
}

QString TasStatVisibilityModel::TargetColumn(int row, int column) const
{
    if (!m_table)
        return QString();
    const QString name = m_table->Cell(row, TasStatVisibility::ColStatistics);
    // Only a "_W" suffix counts here, the same test ColumnsOfRow makes. Dec, Color, Delete and
    // Statistics map to no column.
    const bool walkForward = name.endsWith(QLatin1String("_W"));
    switch (column) {
    case TasStatVisibility::ColB:
        return name;
    case TasStatVisibility::ColL:
        return name + (walkForward ? QLatin1String("L") : QLatin1String("_L"));
    case TasStatVisibility::ColS:
        return name + (walkForward ? QLatin1String("S") : QLatin1String("_S"));
    default:
        return QString();
    }
}

int TasStatVisibilityModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->RowCount();
}

int TasStatVisibilityModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : TasStatVisibility::ColumnCount;
}

QVariant TasStatVisibilityModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_table)
        return {};
    const QString cell = m_table->Cell(index.row(), index.column());
    // Check cells return no display text, so the raw "T"/"F" never shows; any text other than "T"
    // reads as unchecked.
    if (IsCheckColumn(index.column())) {
        if (role == Qt::CheckStateRole)
            return cell == True ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell;
    if (role == Qt::TextAlignmentRole && index.column() == TasStatVisibility::ColDec)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

bool TasStatVisibilityModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_table)
        return false;
    const int column = index.column();
    if (IsCheckColumn(column) && role == Qt::CheckStateRole) {
        // A partially checked state compares unequal to Checked and is stored as "F".
        const bool checked = value.toInt() == Qt::Checked;
        m_table->SetCell(index.row(), column, checked ? True : False);
        emit dataChanged(index, index);
        if (column != TasStatVisibility::ColDelete)
            emit SideToggled(index.row(), column, checked);
        emit Edited();
        return true;
    }
    // Stored as trimmed text without any check; TasStatLookup::DecimalsOf later reads a Dec that
    // is no integer as 2.
    if ((column == TasStatVisibility::ColDec || column == TasStatVisibility::ColColor) && role == Qt::EditRole) {
        m_table->SetCell(index.row(), column, value.toString().trimmed());
        emit dataChanged(index, index);
        emit Edited();
        return true;
    }
    return false;
}

QVariant TasStatVisibilityModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Horizontal sections past the seventh give an empty heading through value(); vertical
    // sections number the rows from 1.
    if (orientation == Qt::Horizontal)
        return TasStatVisibility::Headers().value(section);
    return section + 1;
}

Qt::ItemFlags TasStatVisibilityModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Check cells can be checked by the user but not edited; Statistics gets neither flag, so its
    // name can only be read.
    if (IsCheckColumn(index.column()))
        flags |= Qt::ItemIsUserCheckable;
    else if (index.column() != TasStatVisibility::ColStatistics)
        flags |= Qt::ItemIsEditable;
    return flags;
}

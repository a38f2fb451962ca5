/*
 * Presents the rows of a TasResultRowSource as a Qt table model. SetQuery, Refresh and Close
 * change the source and then copy its column names and clamped row count into m_columns and
 * m_rows, the shape the views have been told of. Refresh reports only the difference when the
 * columns stay the same. Cells are built in display, which pairs each column with a statistics
 * entry once per lookup generation through resolveEntries and formats numbers with that entry's
 * decimals and colour. data, RowTexts and the alignment role all go through display, so every path
 * shows the same text.
 */
#include "results/resulttablemodel.h"

#include "results/resultschema.h"

#include <cmath>
#include <limits>

namespace {

// Row counts above int range are cut to the largest int for the views: a source with 3,000,000,000
// rows reports 2,147,483,647.
int clampRows(qint64 rows)
{
    return int(qMin<qint64>(rows, std::numeric_limits<int>::max()));
}

} // namespace

TasResultTableModel::TasResultTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

TasResultTableModel::~TasResultTableModel() = default;

void TasResultTableModel::SetLookup(const TasStatLookup* lookup)
{
    m_lookup = lookup;
    LookupChanged();
}

void TasResultTableModel::LookupChanged()
{
    // Marks the cached entries stale; resolveEntries rebuilds them when this differs from the
    // lookup's generation (0 without a lookup).
    m_entriesGeneration = ~quint64(0);
    // Every cell may format differently now, so the whole grid is repainted.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

void TasResultTableModel::SetLocale(const QLocale& locale)
{
    m_locale = locale;
    // Formatted once here rather than for every cell.
    m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
}

void TasResultTableModel::SetHeadings(const QHash<QString, QString>& headings)
{
    // Keys are case-folded so that Heading finds a field whatever letter case the statement gives
    // it.
    m_headings.clear();
    for (auto it = headings.cbegin(); it != headings.cend(); ++it)
        m_headings.insert(it.key().toCaseFolded(), it.value());
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

bool TasResultTableModel::SetQuery(TasResultsDatabase* database, const QString& sql)
{
    // The source is opened inside the reset so views read nothing until takeShape has set the new
    // columns and row count.
    beginResetModel();
    const bool opened = m_source.Open(database, sql);
    takeShape();
    endResetModel();
    return opened;
}

void TasResultTableModel::takeShape()
{
    m_columns = m_source.IsOpen() ? m_source.ColumnNames() : QStringList();
    m_rows = m_source.IsOpen() ? clampRows(m_source.RowCount()) : 0;
    m_entriesGeneration = ~quint64(0);
}

bool TasResultTableModel::Refresh()
{
    if (!m_source.IsOpen())
        return false;
    const bool refreshed = m_source.Refresh();
    // A failed refresh counts as having no columns, so a model that showed columns is reset to
    // empty.
    const QStringList columns = refreshed ? m_source.ColumnNames() : QStringList();
    if (columns != m_columns) {
        beginResetModel();
        takeShape();
        endResetModel();
        return refreshed;
    }
    const int rows = clampRows(m_source.RowCount());
    // Only the tail changes: going from 100 to 150 rows inserts rows 100 to 149, going back
    // removes them, and the rows before stay put for the views.
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // Rows that stayed may hold new values, so all of them are marked changed.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
    return refreshed;
}

void TasResultTableModel::Close()
{
    beginResetModel();
    m_source.Close();
    takeShape();
    endResetModel();
}

int TasResultTableModel::ColumnOfField(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TasResultTableModel::Heading(int column) const
{
    const QString field = m_columns.value(column);
    const auto found = m_headings.constFind(field.toCaseFolded());
    return found == m_headings.cend() || found->isEmpty() ? field : *found;
}

bool TasResultTableModel::IdAt(int row, qint64& id) const
{
    if (row < 0 || row >= m_rows)
        return false;
    return m_source.IdAt(row, id);
}

int TasResultTableModel::RowOfId(qint64 id) const
{
    const qint64 position = m_source.PositionOfId(id);
    // A position past the clamped row count is treated as not found.
    return position >= 0 && position < m_rows ? int(position) : -1;
}

QStringList TasResultTableModel::RowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < m_columns.size(); ++c)
        texts << display(index(row, c)).Text;
    return texts;
}

int TasResultTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TasResultTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

void TasResultTableModel::resolveEntries() const
{
    const quint64 generation = m_lookup ? m_lookup->Generation() : 0;
    // The size check also catches a change of columns within the same generation.
    if (m_entriesGeneration == generation && m_entries.size() == m_columns.size())
        return;
    m_entries.resize(m_columns.size());
    m_unformatted.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const QString& name = m_columns[c];
        // ID and rule columns (a rule number above 0) never take statistic formatting and get no
        // lookup entry.
        m_unformatted[c] = name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
            || TasResultSchema::RuleNumberOf(name) > 0;
        m_entries[c] = m_lookup && !m_unformatted[c] ? m_lookup->Find(name) : nullptr;
    }
    m_entriesGeneration = generation;
}

TasStatLookup::CellDisplay TasResultTableModel::display(const QModelIndex& index, const TasResultCell** cellOut) const
{
    // Indexes past the known shape, or past a row shorter than the columns, give an empty display
    // rather than reading out of range.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const TasResultRow* row = m_source.Row(index.row());
    if (!row || index.column() >= row->size())
        return {};
    const TasResultCell& cell = row->at(index.column());
    if (cellOut)
        *cellOut = &cell;
    resolveEntries();
    const TasStatLookup::Entry* entry = m_unformatted[index.column()] ? nullptr : m_entries[index.column()];
    // A statistic's number uses its decimals and colour scheme; a null or text cell in such a
    // column falls through.
    if (entry && cell.IsNumber && !cell.IsNull)
        return {TasStatLookup::FormatNumber(cell.Number, entry->Decimals, m_locale),
                TasStatLookup::ColourOf(entry->SchemeOf, cell.Number)};
    // A column the statement computes (no statistic's name) shows a
    // fraction with a statistic's default decimals; whole numbers (counts)
    // as they are.
    if (!entry && m_lookup && !m_unformatted[index.column()] && cell.IsNumber && !cell.IsNull
        && cell.Number != std::trunc(cell.Number) && std::isfinite(cell.Number))
        return {TasStatLookup::FormatNumber(cell.Number, TasStatLookup::DecimalsOf(QString()), m_locale),
                TasCellColour::Default};
    // Everything else shows the source's own text: ID and rule columns, text and null cells, whole
    // or non-finite numbers in computed columns, and every cell when there is no lookup.
    return {m_source.CellText(cell), TasCellColour::Default};
}

QVariant TasResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return display(index).Text;
    case CellColourRole:
        return int(display(index).Colour);
    // Skips display and the lookup, giving the source's own text for the cell.
    case RawTextRole: {
        const TasResultRow* row = m_source.Row(index.row());
        return row && index.column() < row->size() ? QVariant(m_source.CellText(row->at(index.column()))) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const TasResultCell* cell = nullptr;
        // display is called only to reach the cell; number cells align right, all others left.
        display(index, &cell);
        if (cell && cell->IsNumber)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    case IdRole: {
        qint64 id = 0;
        return IdAt(index.row(), id) ? QVariant(id) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TasResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(Heading(section)) : QVariant();
    // Row headers count from 1: row 0 shows 1.
    return section >= 0 && section < m_rows ? QVariant(section + 1) : QVariant();
}

Qt::ItemFlags TasResultTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

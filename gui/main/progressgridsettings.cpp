/*
 * Saves the Progress grid's rows to the project's key-value settings and restores them from there.
 * The local RowsGrid adapts a vector of node rows to the TasStringGrid interface used by
 * KeyValue::LoadGridBlock and SaveGridBlock. Row 0 of that grid holds the headings, and grid row n
 * maps to node row n-1. The settings object registers with the project in its constructor and
 * unregisters in its destructor. It holds only references, so the project and the model must
 * outlive it.
 */
#include "gui/main/progressgridsettings.h"

#include "gui/main/progressgridmodel.h"
#include "project/gridblock.h"
#include "project/stringgrid.h"
#include "run/optimizerproject.h"

namespace {

const QString Prefix = QStringLiteral("ProgressGrid_");

// The rows of the grid as text cells: row 0 the headings, then the nodes.
class RowsGrid final : public TasStringGrid {
public:
    // Takes the rows by value and moves them in: writing copies the model's rows once, and reading
    // starts from an empty vector.
    explicit RowsGrid(QVector<TasNodeProgressRow> rows)
        : m_rows(std::move(rows))
    {
    }

    const QVector<TasNodeProgressRow>& Rows() const { return m_rows; }

    // One extra row for the headings, so 4 nodes make a 5-row grid.
    int RowCount() const override { return int(m_rows.size()) + 1; }
    int ColCount() const override { return TasProgressGridModel::ColumnCount; }

    QString Cell(int row, int col) const override
    {
        if (row == 0)
            return TasProgressGridModel::Heading(col);
        // Grid row n reads node n-1, so the last valid row equals the node count.
        if (row < 1 || row > m_rows.size())
            return {};
        const TasNodeProgressRow& r = m_rows[row - 1];
        switch (col) {
        case TasProgressGridModel::ColNode:
            return r.Node;
        case TasProgressGridModel::ColStatus:
            return r.StatusText;
        case TasProgressGridModel::ColTotalCases:
            return r.TotalCases;
        case TasProgressGridModel::ColSpeed:
            return r.Speed;
        default:
            return {};
        }
    }

    void SetCell(int row, int col, const QString& text) override
    {
        // Row 0 is skipped on load: the headings always come from TasProgressGridModel::Heading,
        // not from the file.
        if (row < 1 || row > m_rows.size())
            return;
        TasNodeProgressRow& r = m_rows[row - 1];
        switch (col) {
        case TasProgressGridModel::ColNode:
            r.Node = text;
            break;
        case TasProgressGridModel::ColStatus:
            r.StatusText = text;
            break;
        case TasProgressGridModel::ColTotalCases:
            r.TotalCases = text;
            break;
        case TasProgressGridModel::ColSpeed:
            r.Speed = text;
            break;
        default:
            break;
        }
    }

    // The given count includes the heading row, so 5 grid rows become 4 node rows; qMax turns 0 or
    // negative counts into an empty vector.
    void SetRowCount(int rows) override { m_rows.resize(qMax(0, rows - 1)); }

private:
    QVector<TasNodeProgressRow> m_rows;
};

} // namespace

TasProgressGridSettings::TasProgressGridSettings(TasOptimizerProject& project, TasProgressGridModel& model)
    : m_project(project)
    , m_model(model)
{
    m_project.AddViewSettings(this);
}

TasProgressGridSettings::~TasProgressGridSettings()
{
    m_project.RemoveViewSettings(this);
}

QStringList TasProgressGridSettings::ViewKeyPrefixes() const
{
    return {Prefix};
}

void TasProgressGridSettings::ResetViewSettings()
{
    // The model resets when rows were present; an empty model stays as it is without a signal.
    m_model.SetRows({});
}

void TasProgressGridSettings::ReadViewSettings(const TasKeyValueReader& keys)
{
    RowsGrid grid({});
    // Only a block that loads replaces the rows; when LoadGridBlock returns false, the grid keeps
    // its current rows.
    if (KeyValue::LoadGridBlock(keys, Prefix, grid))
        m_model.SetRows(grid.Rows());
}

void TasProgressGridSettings::WriteViewSettings(TasKeyValueList& keys) const
{
    // RowsGrid owns its vector, so the model's rows are copied in for saving.
    RowsGrid grid(m_model.Rows());
    KeyValue::SaveGridBlock(grid, Prefix, keys);
}

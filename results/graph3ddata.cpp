/*
 * Collects rows of rule texts and a Z value into the grid or the scatter of a 3D graph. Begin
 * fixes the vector list. It either prepares per-rule distinct sets for a rebuild or records the
 * enabled vectors' selected values as filters. AddRow filters or gathers, tracks the Z range and
 * interns the X and Y texts into local axes. Finish rebuilds the vectors when asked, then maps
 * local ids to vector positions in grid or scatter. Begin must come before AddRow, which relies on
 * the sets or filters it prepares.
 */
#include "results/graph3ddata.h"

#include "results/graph2ddata.h"

#include <algorithm>
#include <limits>

// Gives each exact text a dense id from 0 in first-met order. Rows then store ints, and each
// distinct text is resolved against a vector only once.
int TasGraph3DData::Axis::intern(const QString& text)
{
    auto it = Ids.constFind(text);
    if (it != Ids.constEnd())
        return *it;
    const int id = int(Texts.size());
    Ids.insert(text, id);
    Texts.append(text);
    return id;
}

TasGraph3DData::TasGraph3DData(const QVector<int>& ruleKinds, int kx, int ky, Style style, TasRepeatMode mode,
                               const TasValueFormat& format)
    : m_kinds(ruleKinds)
    , m_kx(kx)
    , m_ky(ky)
    , m_style(style)
    , m_mode(mode)
    , m_format(format)
{
}

bool TasGraph3DData::XCategorical() const
{
    // A kind index outside the list counts as String, so such a rule is categorical.
    return TasGraph2DData::IsCategoricalKind(m_kinds.value(m_kx, otString));
}

bool TasGraph3DData::YCategorical() const
{
    return TasGraph2DData::IsCategoricalKind(m_kinds.value(m_ky, otString));
}

void TasGraph3DData::Begin(TasOptimizationVectorList& vectors, bool rebuild)
{
    m_vectors = &vectors;
    // A vector list whose count differs from the number of rules is always rebuilt, since its
    // items cannot be matched rule by rule.
    m_rebuild = rebuild || vectors.Count() != m_kinds.size();
    m_filterRules.clear();
    m_filterValues.clear();
    m_distinct.clear();
    m_xAxis = Axis();
    m_yAxis = Axis();
    m_rows.clear();
    m_plotSet = 0;
    m_minZ = m_maxZ = 0;
    if (m_rebuild) {
        m_distinct.resize(m_kinds.size());
    } else {
        // Only enabled vectors filter. AddRow compares the selected value exactly, so a text
        // differing only in letter case is dropped.
        for (int j = 0; j < vectors.Count(); ++j) {
            const TasOptimizationVector* v = vectors.Item(j);
            if (v->Enabled) {
                m_filterRules.append(j);
                m_filterValues.append(v->SelectedValue());
            }
        }
    }
}

void TasGraph3DData::AddRow(const QString* ruleTexts, double z, qint64 id)
{
    if (m_rebuild) {
        // In a rebuild every row passes and feeds the distinct texts of every rule. ruleTexts must
        // hold at least one text per rule.
        for (int j = 0; j < m_distinct.size(); ++j)
            m_distinct[j].intern(ruleTexts[j]);
    } else {
        for (int i = 0; i < m_filterRules.size(); ++i)
            if (ruleTexts[m_filterRules[i]] != m_filterValues[i])
                return;
    }
    if (m_plotSet == 0) {
        m_minZ = m_maxZ = z;
    } else {
        m_minZ = std::min(m_minZ, z);
        m_maxZ = std::max(m_maxZ, z);
    }
    ++m_plotSet;
    // X and Y are stored as local axis ids. Vector positions are looked up later, once per
    // distinct text.
    m_rows.append(Row{m_xAxis.intern(ruleTexts[m_kx]), m_yAxis.intern(ruleTexts[m_ky]), z, id});
}

void TasGraph3DData::buildVectors()
{
    TasOptimizationVectorList& vectors = *m_vectors;
    // Build gives one vector per rule, filled with that rule's distinct texts in first-met order.
    // Integer and Real vectors are then marked numeric, and the X and Y vectors get their marks.
    vectors.Build(int(m_kinds.size()));
    for (int j = 0; j < m_kinds.size(); ++j) {
        TasOptimizationVector* v = vectors.Item(j);
        v->AddValues(m_distinct[j].Texts);
        if (m_kinds[j] == otInteger || m_kinds[j] == otReal)
            v->SetNumeric();
    }
    if (TasOptimizationVector* x = vectors.Item(m_kx))
        x->XMark = true;
    if (TasOptimizationVector* y = vectors.Item(m_ky))
        y->YMark = true;
    // The distinct sets are needed only for this build and are freed.
    m_distinct.clear();
}

void TasGraph3DData::Finish()
{
    // Without Begin, or after a failed Read cleared the pointer, there is nothing to finish.
    if (!m_vectors)
        return;
    if (m_rebuild)
        buildVectors();
    const TasOptimizationVector* xv = m_vectors->Item(m_kx);
    const TasOptimizationVector* yv = m_vectors->Item(m_ky);
    // Grid sizes come from the vectors, not the rows, so a vector value no row has still gets an
    // empty cell.
    m_nx = xv ? xv->Count() : 0;
    m_ny = yv ? yv->Count() : 0;
    if (m_style == Scatter)
        scatter();
    else
        grid();
    // Rows and local axes are released. The cells or points stay readable until the next Finish.
    m_rows.clear();
    m_xAxis = Axis();
    m_yAxis = Axis();
}

void TasGraph3DData::grid()
{
    const TasOptimizationVector* xv = m_vectors->Item(m_kx);
    const TasOptimizationVector* yv = m_vectors->Item(m_ky);
    // Cells are laid out X-major: cell (ix, iy) is at ix * m_ny + iy, the same index Cell uses.
    // With a missing vector one size is 0, so the grid is empty.
    m_cells = QVector<TasGraph3DCell>(m_nx * m_ny);
    if (!xv || !yv)
        return;
    // Each distinct text is placed once; rows whose text differs from the
    // vector's only in letter case share its cell.
    QVector<int> xPos(m_xAxis.Texts.size()), yPos(m_yAxis.Texts.size());
    for (int i = 0; i < xPos.size(); ++i)
        xPos[i] = xv->PositionOf(m_xAxis.Texts[i]);
    for (int i = 0; i < yPos.size(); ++i)
        yPos[i] = yv->PositionOf(m_yAxis.Texts[i]);

    // Plateau first builds plain averages, which plateau then smooths.
    const TasRepeatMode mode = m_mode == TasRepeatMode::Plateau ? TasRepeatMode::Average : m_mode;
    for (const Row& row : std::as_const(m_rows)) {
        const int ix = xPos[row.X];
        const int iy = yPos[row.Y];
        // A text with no position in its vector is left out of the grid, though AddRow already
        // counted it in PlotSet and the Z range.
        if (ix < 0 || iy < 0)
            continue;
        TasGraph3DCell& cell = m_cells[ix * m_ny + iy];
        // The first row sets the value and the Id, so Id names the first row merged.
        if (cell.Rows == 0) {
            cell.Value = row.Z;
            cell.Rows = 1;
            cell.Id = row.Id;
            continue;
        }
        ++cell.Rows;
        switch (mode) {
        case TasRepeatMode::Average:
        case TasRepeatMode::Sum:
        case TasRepeatMode::Plateau:
            cell.Value += row.Z;
            break;
        case TasRepeatMode::Max:
            // The test is negated so that a NaN already stored is replaced.
            if (!(cell.Value >= row.Z))
                cell.Value = row.Z;
            break;
        case TasRepeatMode::Min:
            if (cell.Value > row.Z)
                cell.Value = row.Z;
            break;
        }
    }
    // For example, rows 2, 4 and 9 on one cell sum to 15 over 3 rows, giving 5.
    if (mode == TasRepeatMode::Average)
        for (TasGraph3DCell& cell : m_cells)
            if (cell.Rows > 0)
                cell.Value /= cell.Rows;
    // This tests m_mode, not the local mode, because the local copy has turned Plateau into
    // Average.
    if (m_mode == TasRepeatMode::Plateau)
        plateau();

    // MinCell and MaxCell cover only cells with rows, after averaging and smoothing. When no cell
    // has rows, both are 0.
    bool any = false;
    for (const TasGraph3DCell& cell : std::as_const(m_cells)) {
        if (cell.Rows == 0)
            continue;
        if (!any) {
            m_minCell = m_maxCell = cell.Value;
            any = true;
        } else {
            m_minCell = std::min(m_minCell, cell.Value);
            m_maxCell = std::max(m_maxCell, cell.Value);
        }
    }
    if (!any)
        m_minCell = m_maxCell = 0;
}

void TasGraph3DData::plateau()
{
    // From the cells' averages: every cell with rows shows the mean of the
    // cells with rows around it (itself included); cells without rows stay
    // empty rather than showing values no case was computed for.
    const QVector<TasGraph3DCell> averages = m_cells;
    // Neighbours are read from the copy, so every mean is built from unsmoothed averages whatever
    // order the cells are visited in.
    for (int ix = 0; ix < m_nx; ++ix) {
        for (int iy = 0; iy < m_ny; ++iy) {
            TasGraph3DCell& cell = m_cells[ix * m_ny + iy];
            if (cell.Rows == 0)
                continue;
            double sum = 0;
            int n = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const int x = ix + dx, y = iy + dy;
                    if (x < 0 || y < 0 || x >= m_nx || y >= m_ny)
                        continue;
                    const TasGraph3DCell& near = averages[x * m_ny + y];
                    if (near.Rows == 0)
                        continue;
                    sum += near.Value;
                    ++n;
                }
            }
            // n is at least 1 because the cell itself has rows. For example, a corner cell of 2
            // whose neighbours with rows hold 4 and 6 becomes 12 / 3 = 4.
            cell.Value = sum / n;
        }
    }
}

double TasGraph3DData::Position(const TasOptimizationVector& vector, int kind, const QString& text,
                                const TasValueFormat& format)
{
    // A categorical kind sits at its position in the vector. Any other kind is read as a number,
    // or 0 when the text does not read.
    if (TasGraph2DData::IsCategoricalKind(kind))
        return vector.PositionOf(text);
    double value = 0;
    return format.ReadNumber(text, kind, value) ? value : 0.0;
}

void TasGraph3DData::scatter()
{
    const TasOptimizationVector* xv = m_vectors->Item(m_kx);
    const TasOptimizationVector* yv = m_vectors->Item(m_ky);
    m_points.clear();
    m_cells.clear();
    if (!xv || !yv)
        return;
    // Axis values and vector positions are worked out once per distinct text, and every row then
    // just indexes them.
    const int xKind = m_kinds[m_kx], yKind = m_kinds[m_ky];
    QVector<double> xAt(m_xAxis.Texts.size()), yAt(m_yAxis.Texts.size());
    QVector<int> xPos(xAt.size()), yPos(yAt.size());
    for (int i = 0; i < xAt.size(); ++i) {
        xAt[i] = Position(*xv, xKind, m_xAxis.Texts[i], m_format);
        xPos[i] = xv->PositionOf(m_xAxis.Texts[i]);
    }
    for (int i = 0; i < yAt.size(); ++i) {
        yAt[i] = Position(*yv, yKind, m_yAxis.Texts[i], m_format);
        yPos[i] = yv->PositionOf(m_yAxis.Texts[i]);
    }
    m_points.reserve(m_rows.size());
    for (const Row& row : std::as_const(m_rows)) {
        TasGraph3DPoint p;
        p.X = xAt[row.X];
        p.Y = yAt[row.Y];
        p.Z = row.Z;
        p.Id = row.Id;
        p.Ix = xPos[row.X];
        p.Iy = yPos[row.Y];
        // Points are coloured by the Z range of the rows that passed. With a single Z value
        // RampGreen gives -1, and the point is drawn full green.
        const int green = RampGreen(row.Z, m_minZ, m_maxZ);
        p.Green = green < 0 ? 255 : green;
        m_points.append(p);
    }
}

TasGraphRowWalk::Outcome TasGraph3DData::Read(TasResultsDatabase& database, const QString& sql, const QString& zField,
                                              TasOptimizationVectorList& vectors, bool rebuild, QString* error)
{
    QVector<int> rules;
    // Every rule from 1 to the rule count is asked for, so RuleTexts has one text per rule, as
    // AddRow expects.
    for (int k = 1; k <= m_kinds.size(); ++k)
        rules.append(k);
    Begin(vectors, rebuild);
    const TasGraphRowWalk::Outcome outcome = TasGraphRowWalk::Walk(
        database, sql, rules, zField, [this](const TasGraphRowView& row) { AddRow(row.RuleTexts, row.Value, row.Id); },
        error);
    // Clearing m_vectors makes a later Finish return at once. The vector list itself is only
    // changed by Finish, so it keeps its previous contents.
    if (outcome != TasGraphRowWalk::Outcome::Done) {
        // Part of the rows must not become the vectors or the drawing.
        m_vectors = nullptr;
        m_rows.clear();
        m_distinct.clear();
        return outcome;
    }
    Finish();
    return outcome;
}

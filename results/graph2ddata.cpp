/*
 * Builds the points of a 2D graph from rows of X text and Y value. xOf turns the X text into a
 * category id or a number. AddRow tracks the Y range, merges rows with equal X into an ordered map
 * for the line, and keeps every row for the scatter. Finish averages the line, replaces category
 * ids by sorted positions and colours the scatter. Read drives AddRow through a row walk and calls
 * Finish only when every row was read.
 */
#include "results/graph2ddata.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

QStringList TasRepeatModes::Texts(bool plateau)
{
    // The list order must follow TasRepeatMode's values, because the item index is taken as the
    // mode.
    QStringList texts{QStringLiteral("Average"), QStringLiteral("Sum"), QStringLiteral("Max"), QStringLiteral("Min")};
    if (plateau)
        texts << QStringLiteral("Plateau (3x3 mean)");
    return texts;
}

int RampGreen(double value, double smallest, double largest)
{
    // The negated test also gives -1 when a bound is NaN. For example, value 5 over 0 to 10 gives
    // t 0.5, and 127.5 rounds away from zero to a green of 128.
    if (!(largest > smallest))
        return -1;
    const double t = std::clamp((value - smallest) / (largest - smallest), 0.0, 1.0);
    return int(std::lround(255.0 * t));
}

TasGraph2DData::TasGraph2DData(int xKind, TasRepeatMode mode, bool line, bool scatter, const TasValueFormat& format)
    : m_kind(xKind)
    , m_mode(mode == TasRepeatMode::Plateau ? TasRepeatMode::Average : mode)
    , m_wantLine(line)
    , m_wantScatter(scatter)
    , m_format(format)
    , m_categorical(IsCategoricalKind(xKind))
{
}

bool TasGraph2DData::IsCategoricalKind(int kind)
{
    return kind == otString || kind == otFormula || kind == otColor;
}

bool TasGraph2DData::IsDayKind(int kind)
{
    return kind == otDate || kind == otTime || kind == otDateTime;
}

bool TasGraph2DData::IsDateTime() const
{
    return IsDayKind(m_kind);
}

double TasGraph2DData::xOf(const QString& text)
{
    if (m_categorical) {
        // Categories are matched by case-folded text, so abc and ABC share one id. The first
        // spelling met is kept as the label.
        const QString key = text.toCaseFolded();
        auto it = m_categoryIds.constFind(key);
        if (it != m_categoryIds.constEnd())
            return *it;
        const int id = int(m_categoryTexts.size());
        m_categoryIds.insert(key, id);
        m_categoryTexts.append(text);
        return id;
    }
    double value = 0;
    // A text that does not read as a number of this kind is placed at X 0.
    if (!m_format.ReadNumber(text, m_kind, value))
        return 0;
    return value;
}

void TasGraph2DData::AddRow(const QString& xText, double y, qint64 id)
{
    const double x = xOf(xText);
    // The first row sets both bounds, so the range never starts from the members' initial 0.
    if (m_plotSet == 0) {
        m_minY = m_maxY = y;
    } else {
        m_minY = std::min(m_minY, y);
        m_maxY = std::max(m_maxY, y);
    }
    ++m_plotSet;
    if (m_wantLine) {
        // Keying the map on X keeps the line in ascending X. A repeated X merges into the existing
        // point, and Rows counts the merged rows for the later average.
        auto [it, added] = m_linePoints.try_emplace(x);
        TasGraph2DPoint& p = it->second;
        if (added) {
            p.X = x;
            p.Y = y;
            p.Id = id;
        } else {
            ++p.Rows;
            switch (m_mode) {
            case TasRepeatMode::Average:
            case TasRepeatMode::Sum:
            case TasRepeatMode::Plateau:
                p.Y += y;
                break;
            case TasRepeatMode::Max:
                // The test is negated so that a NaN already stored is replaced by the next value.
                if (!(p.Y >= y))
                    p.Y = y;
                break;
            case TasRepeatMode::Min:
                if (p.Y > y)
                    p.Y = y;
                break;
            }
        }
    }
    if (m_wantScatter) {
        TasGraph2DPoint p;
        p.X = x;
        p.Y = y;
        p.Id = id;
        m_scatter.append(p);
    }
}

void TasGraph2DData::Finish()
{
    // Categories take their place in the sorted list of distinct texts.
    QVector<int> positionOf;
    if (m_categorical) {
        // Ids, not texts, are sorted. stable_sort keeps ties in first-met order, and positionOf
        // then maps each id to its rank in the sorted list.
        QVector<int> order(m_categoryTexts.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return QString::compare(m_categoryTexts[a], m_categoryTexts[b], Qt::CaseInsensitive) < 0;
        });
        positionOf.resize(order.size());
        m_categories.clear();
        for (int pos = 0; pos < order.size(); ++pos) {
            positionOf[order[pos]] = pos;
            m_categories.append(m_categoryTexts[order[pos]]);
        }
    }
    auto place = [&](TasGraph2DPoint& p) {
        if (!m_categorical)
            return;
        // Before placing, a categorical X holds the id from xOf, so it indexes positionOf.
        // Afterwards X is the sorted position and Label the category text.
        const int id = int(p.X);
        p.X = positionOf[id];
        p.Label = m_categories[int(p.X)];
    };

    m_line.clear();
    m_line.reserve(int(m_linePoints.size()));
    for (auto& [x, p] : m_linePoints) {
        // For example, Y values 1, 3 and 5 on one X sum to 9 over 3 rows, giving 3.
        if (m_mode == TasRepeatMode::Average && p.Rows > 0)
            p.Y /= p.Rows;
        place(p);
        m_line.append(p);
    }
    m_linePoints.clear();
    // The map was ordered by id, which is first-met order, so categorical points must be sorted
    // again by their new positions.
    if (m_categorical)
        std::sort(m_line.begin(), m_line.end(),
                  [](const TasGraph2DPoint& a, const TasGraph2DPoint& b) { return a.X < b.X; });
    for (TasGraph2DPoint& p : m_scatter) {
        place(p);
        // Colours use the Y range of all rows. When every Y is equal, RampGreen gives -1, the
        // default colour.
        p.Green = RampGreen(p.Y, m_minY, m_maxY);
    }
}

TasGraphRowWalk::Outcome TasGraph2DData::Read(TasResultsDatabase& database, const QString& sql, int ruleNumber,
                                              const QString& yField, QString* error)
{
    // The first rule text of each row is the X. On any outcome but Done the line map keeps the
    // rows read so far, and the finished line and scatter vectors are left as they were.
    const TasGraphRowWalk::Outcome outcome = TasGraphRowWalk::Walk(
        database, sql, {ruleNumber}, yField,
        [this](const TasGraphRowView& row) { AddRow(row.RuleTexts[0], row.Value, row.Id); }, error);
    // Part of the rows is no drawing.
    if (outcome == TasGraphRowWalk::Outcome::Done)
        Finish();
    return outcome;
}

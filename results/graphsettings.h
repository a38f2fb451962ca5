#pragma once

#include <QString>
#include <QStringList>

class TasKeyValueList;
class TasKeyValueReader;
class TasStatLookup;

// The choices of a 2D or 3D graph as kept with the project, under a prefix
// its owner gives (Def2DGraph_, Def3DGraph_, Graphs_<i>_): SelectedQuery,
// Style, XField, YField, ZField (3D only) and Repeat.
//
// Loading marks them pending: the graph puts them into its controls at its
// next showing (Take) and the mark is cleared; saving while they are still
// pending writes them unchanged.
class TasGraphSettings final {
public:
    // Style codes as stored: 2D 2 Scatter, 3 Combined, 4 Line (any other
    // code restores as Line); 3D 0 Heat Map, 1 Surface, 2 Scatter (any
    // other as Heat Map).
    enum Style2D { Scatter2D = 2, Combined2D = 3, Line2D = 4 };
    enum Style3D { HeatMap3D = 0, Surface3D = 1, Scatter3D = 2 };

    explicit TasGraphSettings(bool threeD) : m_threeD(threeD) {}

    QString SelectedQuery;
    int Style = 0;
    QString XField;
    QString YField;
    QString ZField;
    QString Repeat;

    // A stored style code as the graph shows it.
    int NormalStyle(int code) const;

    bool IsPending() const { return m_pending; }
    // The settings to apply; clears the mark.
    TasGraphSettings Take();

    // current: the controls' choices, written unless settings are pending.
    void Save(TasKeyValueList& list, const QString& prefix, const TasGraphSettings& current) const;
    void Load(const TasKeyValueReader& list, const QString& prefix);

private:
    bool m_threeD;
    bool m_pending = false;
};

// The lists a graph chooses from.
namespace TasGraphChoices {

// One item per rule: its alias, or Op_<k> (k from 1) without one.
QStringList RuleItems(const QStringList& aliases);
// The statistic columns currently visible, in the lookup's order.
QStringList VisibleColumns(const TasStatLookup& lookup);
// The Y rule when X and Y name the same: the next rule, or the first when X
// is the last.
int DistinctY(int x, int y, int count);
// The item of texts that equals text, else 0 (the first); -1 for no items.
int IndexOrFirst(const QStringList& texts, const QString& text);

} // namespace TasGraphChoices

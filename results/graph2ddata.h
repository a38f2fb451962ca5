#pragma once

#include "engine/valueforms.h"
#include "results/graphrepeatmode.h"
#include "results/graphrowwalk.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>

class TasResultsDatabase;

// One point of the 2D graph.
struct TasGraph2DPoint {
    double X = 0;
    double Y = 0;
    int Rows = 1;      // rows merged into the point
    qint64 Id = -1;    // the first of them
    QString Label;     // the category text of a categorical X
    int Green = -1;    // scatter: the ramp's green part, -1 for the default colour
};

// The points of the 2D graph: one statistic (Y) over the values of one rule
// (X), gathered from the rows of a view. The line has one point per X value
// in ascending X, the rows on it combined by the repeated-Y mode; the
// scatter has one point per row, coloured by Y on the black-to-green ramp.
//
// X by the rule's kind: String, Formula and Color are categories, placed at
// their position in the sorted list of distinct texts (letter case not
// told apart); Integer and Real are numbers; Date, Time and DateTime are day
// numbers (0 when a text does not read).
class TasGraph2DData final {
public:
    TasGraph2DData(int xKind, TasRepeatMode mode, bool line, bool scatter,
                   const TasValueFormat& format = TasValueFormat());

    void AddRow(const QString& xText, double y, qint64 id = -1);
    // After the last row: averages, positions of categories, colours.
    void Finish();

    // Reads the rows of sql: X is rule k (from 1), Y the column yField.
    TasGraphRowWalk::Outcome Read(TasResultsDatabase& database, const QString& sql, int ruleNumber,
                                  const QString& yField, QString* error = nullptr);

    bool IsCategorical() const { return m_categorical; }
    bool IsDateTime() const;
    const QStringList& Categories() const { return m_categories; }
    const QVector<TasGraph2DPoint>& LinePoints() const { return m_line; }
    const QVector<TasGraph2DPoint>& ScatterPoints() const { return m_scatter; }
    qint64 PlotSet() const { return m_plotSet; }
    double MinY() const { return m_minY; }
    double MaxY() const { return m_maxY; }

    static bool IsCategoricalKind(int kind);
    // Date, Time and DateTime: values are day numbers.
    static bool IsDayKind(int kind);

private:
    double xOf(const QString& text);

    int m_kind;
    TasRepeatMode m_mode;
    bool m_wantLine;
    bool m_wantScatter;
    TasValueFormat m_format;
    bool m_categorical;

    // Categories as met: folded text -> id, id -> first spelling.
    QHash<QString, int> m_categoryIds;
    QStringList m_categoryTexts;
    QStringList m_categories;

    std::map<double, TasGraph2DPoint> m_linePoints;
    QVector<TasGraph2DPoint> m_line;
    QVector<TasGraph2DPoint> m_scatter;
    qint64 m_plotSet = 0;
    double m_minY = 0;
    double m_maxY = 0;
};

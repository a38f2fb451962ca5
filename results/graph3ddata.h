#pragma once

#include "engine/valueforms.h"
#include "results/graphrepeatmode.h"
#include "results/graphrowwalk.h"
#include "results/optimizationvector.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class TasResultsDatabase;

// One cell of the 3D graph's grid: the combined value of the rows whose X
// and Y values are the cell's.
struct TasGraph3DCell {
    double Value = 0; // 0 for a cell without rows
    int Rows = 0;     // rows merged into the cell
    qint64 Id = -1;   // the first of them
};

// One point of the 3D scatter: a row.
struct TasGraph3DPoint {
    double X = 0; // the rule value (a category's position, a day number)
    double Y = 0;
    double Z = 0;
    qint64 Id = -1;
    int Ix = -1; // positions in the X and Y vectors
    int Iy = -1;
    int Green = 255; // the ramp's green part
};

// The data of the 3D graph: one statistic (Z) over two rules (X and Y) of
// the rows of a view, as a grid of cells for the heat map and the surface
// and as points for the scatter.
//
// The grid has one column per value of the X rule's vector and one row per
// value of the Y rule's vector (Ix, Iy from 0); rows on one cell are
// combined by the repeated-Z mode. When the vectors are rebuilt they are
// made here from the rows, one per rule (Integer and Real ordered as
// numbers); otherwise the rows are placed by the vectors as they are and a
// row passes only when, for every rule the filter fixes, its text equals
// the selected value exactly.
class TasGraph3DData final {
public:
    enum Style { HeatMap = 0, Surface = 1, Scatter = 2 };

    // ruleKinds: the value kind of each rule; kx, ky: the X and Y rules
    // (from 0).
    TasGraph3DData(const QVector<int>& ruleKinds, int kx, int ky, Style style, TasRepeatMode mode,
                   const TasValueFormat& format = TasValueFormat());

    // Starts a drawing over vectors (kept by reference until Finish).
    void Begin(TasOptimizationVectorList& vectors, bool rebuild);
    // ruleTexts: one text per rule.
    void AddRow(const QString* ruleTexts, double z, qint64 id = -1);
    void Finish();

    // Begin, the rows of sql (Z the column zField), Finish.
    TasGraphRowWalk::Outcome Read(TasResultsDatabase& database, const QString& sql, const QString& zField,
                                  TasOptimizationVectorList& vectors, bool rebuild, QString* error = nullptr);

    int Nx() const { return m_nx; }
    int Ny() const { return m_ny; }
    const TasGraph3DCell& Cell(int ix, int iy) const { return m_cells[ix * m_ny + iy]; }
    const QVector<TasGraph3DPoint>& Points() const { return m_points; }
    qint64 PlotSet() const { return m_plotSet; }
    double MinZ() const { return m_minZ; }
    double MaxZ() const { return m_maxZ; }
    // Smallest and largest value of the cells with rows.
    double MinCell() const { return m_minCell; }
    double MaxCell() const { return m_maxCell; }
    bool XCategorical() const;
    bool YCategorical() const;

    // Where a value of a rule of this kind lies on a scatter axis: a
    // category at its position in the vector, a number, a day number.
    static double Position(const TasOptimizationVector& vector, int kind, const QString& text,
                           const TasValueFormat& format);

private:
    struct Row {
        int X;
        int Y;
        double Z;
        qint64 Id;
    };
    struct Axis {
        QHash<QString, int> Ids; // text -> local id
        QStringList Texts;       // local id -> text
        int intern(const QString& text);
    };

    void buildVectors();
    void grid();
    void plateau();
    void scatter();

    QVector<int> m_kinds;
    int m_kx;
    int m_ky;
    Style m_style;
    TasRepeatMode m_mode;
    TasValueFormat m_format;

    TasOptimizationVectorList* m_vectors = nullptr;
    bool m_rebuild = false;
    QVector<int> m_filterRules;
    QStringList m_filterValues;
    // While rebuilding: the distinct texts of every rule.
    QVector<Axis> m_distinct;
    Axis m_xAxis;
    Axis m_yAxis;
    QVector<Row> m_rows;

    int m_nx = 0;
    int m_ny = 0;
    QVector<TasGraph3DCell> m_cells;
    QVector<TasGraph3DPoint> m_points;
    qint64 m_plotSet = 0;
    double m_minZ = 0;
    double m_maxZ = 0;
    double m_minCell = 0;
    double m_maxCell = 0;
};

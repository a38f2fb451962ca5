/*
 * Exercises the results-side graph code: option vectors that hold each rule's distinct values, the
 * 2D and 3D builders that turn rows into line, scatter and grid points, reading those rows from
 * stored results through SQL, the refinement plan that turns a picked grid region into new rules
 * and queued cases, and the saved graph and report-window choices. The builders follow one call
 * order: Begin (3D only), AddRow for each row, then Finish, after which the point and cell
 * accessors hold the result. A 3D feed can rebuild the caller's vector list or keep it, and the
 * refinement plan reads the filter selection from those same vectors.
 */
#include "resultsfixture.h"

#include "engine/optimizationstate.h"
#include "results/graph2ddata.h"
#include "results/graph3ddata.h"
#include "results/graphsettings.h"
#include "project/keyvaluelist.h"
#include "results/optimizationvector.h"
#include "results/refinementplan.h"
#include "results/reportwindowkeys.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace {

// ---- vectors ---------------------------------------------------------------

TEST(OptimizationVector, IntegerValuesAreOrderedAsNumbersAndTextAsText)
{
    // Values start in text order; SetNumeric re-sorts them as numbers, and later AddValue calls
    // insert at the numeric place, so "50" lands between "10" and "100".
    TasOptimizationVector v;
    for (const char* t : {"10", "9", "100"})
        v.AddValue(S(t));
    EXPECT_EQ(v.Values(), L({"10", "100", "9"}));
    v.SetNumeric();
    EXPECT_EQ(v.Values(), L({"9", "10", "100"}));
    v.AddValue(S("50"));
    EXPECT_EQ(v.Values(), L({"9", "10", "50", "100"}));
}

TEST(OptimizationVector, ValuesDifferingOnlyInCaseAreOneValue)
{
    // The first spelling seen is kept: "ABC" wins over "Abc" and "abc", and "b" over "B", whether
    // added by AddValue or AddValues.
    TasOptimizationVector v;
    v.AddValue(S("ABC"));
    v.AddValue(S("Abc"));
    v.AddValues(L({"abc", "b", "B"}));
    EXPECT_EQ(v.Values(), L({"ABC", "b"}));
    // IndexOf needs the exact spelling while PositionOf matches regardless of case; the filter
    // test below selects through IndexOf.
    EXPECT_EQ(v.IndexOf(S("abc")), -1) << "IndexOf compares exactly";
    EXPECT_EQ(v.PositionOf(S("abc")), 0);
}

TEST(OptimizationVector, SelectionAndBoundsAreChecked)
{
    TasOptimizationVector v;
    v.AddValues(L({"a", "b"}));
    // Out-of-range indexes give an empty string, and with nothing selected SelectedValue is empty
    // too.
    EXPECT_EQ(v.ValueAt(-1), QString());
    EXPECT_EQ(v.ValueAt(2), QString());
    EXPECT_EQ(v.SelectedValue(), QString());
    // An out-of-range Select leaves the selection at -1, the value for none.
    v.Select(5);
    EXPECT_EQ(v.Selected(), -1);
    v.Select(1);
    EXPECT_EQ(v.SelectedValue(), S("b"));

    TasOptimizationVectorList list;
    // Build(3) makes items 0 to 2; Item returns nullptr past the end, and AnyEnabled stays false
    // until some item's Enabled is set.
    list.Build(3);
    EXPECT_EQ(list.Item(3), nullptr);
    EXPECT_FALSE(list.AnyEnabled());
    list.Item(2)->Enabled = true;
    EXPECT_TRUE(list.AnyEnabled());
}

TEST(OptimizationVector, UnreadableTextsGoLastWithoutBreakingTheOrder)
{
    TasOptimizationVector v;
    // After SetNumeric, text that does not read as a number sorts after every number while the
    // numbers keep their order.
    v.AddValues(L({"3", "x", "1", "2"}));
    v.SetNumeric();
    EXPECT_EQ(v.Values(), L({"1", "2", "3", "x"}));
}

// ---- 2D --------------------------------------------------------------------

struct Line2DCase {
    // Each case names a repeat mode and the (X, Y) line points it must produce, in X order.
    const char* name;
    TasRepeatMode mode;
    QVector<QPair<double, double>> points;
};

TEST(Graph2DData, RowsOnOneXAreCombinedByTheRepeatedMode)
{
    // X "1" gets Y 10 and 20 and X "2" gets 5, so X 1 is 15 averaged, 30 summed, 20 at max and 10
    // at min, while X 2 is 5 in every mode.
    const Line2DCase cases[] = {
        {"average", TasRepeatMode::Average, {{1, 15}, {2, 5}}},
        {"sum", TasRepeatMode::Sum, {{1, 30}, {2, 5}}},
        {"max", TasRepeatMode::Max, {{1, 20}, {2, 5}}},
        {"min", TasRepeatMode::Min, {{1, 10}, {2, 5}}},
    };
    for (const Line2DCase& c : cases) {
        SCOPED_TRACE(c.name);
        // First flag true and second false: only line points are built and checked here.
        TasGraph2DData data(otInteger, c.mode, true, false, TasValueFormat(QLocale::c()));
        // The third AddRow argument is the row id; X "2" is fed first, yet points come out sorted
        // by X.
        data.AddRow(S("2"), 5, 3);
        data.AddRow(S("1"), 10, 1);
        data.AddRow(S("1"), 20, 2);
        data.Finish();
        ASSERT_EQ(data.LinePoints().size(), c.points.size());
        for (int i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(data.LinePoints()[i].X, c.points[i].first);
            EXPECT_DOUBLE_EQ(data.LinePoints()[i].Y, c.points[i].second);
        }
        // Rows counts the rows combined into the point, and Id stays 1, the first row's id, in
        // every mode, even max where row 2 supplies the value.
        EXPECT_EQ(data.LinePoints()[0].Rows, 2);
        EXPECT_EQ(data.LinePoints()[0].Id, 1);
        // PlotSet counts every row fed, here 3.
        EXPECT_EQ(data.PlotSet(), 3);
    }
}

TEST(Graph2DData, ScatterPointsRunFromBlackToGreen)
{
    // Second flag true, first false: one scatter point per row in feed order, and LinePoints stays
    // empty.
    TasGraph2DData data(otInteger, TasRepeatMode::Average, false, true, TasValueFormat(QLocale::c()));
    data.AddRow(S("1"), 10);
    data.AddRow(S("1"), 20);
    data.AddRow(S("2"), 5);
    data.Finish();
    ASSERT_EQ(data.ScatterPoints().size(), 3);
    // Green scales Y between its minimum 5 and maximum 20 onto 0..255: Y 10 gives (10 - 5) / 15 *
    // 255 = 85, Y 20 gives 255, Y 5 gives 0.
    EXPECT_EQ(data.ScatterPoints()[0].Green, 85);
    EXPECT_EQ(data.ScatterPoints()[1].Green, 255);
    EXPECT_EQ(data.ScatterPoints()[2].Green, 0);
    EXPECT_TRUE(data.LinePoints().isEmpty());

    // When every Y is equal the range is zero, so no scale is applied and Green keeps -1.
    TasGraph2DData flat(otInteger, TasRepeatMode::Average, false, true);
    flat.AddRow(S("1"), 7);
    flat.AddRow(S("2"), 7);
    flat.Finish();
    EXPECT_EQ(flat.ScatterPoints()[0].Green, -1) << "all Y equal keeps the default colour";
}

TEST(Graph2DData, CategoriesArePlacedInSortedOrder)
{
    // For text X the values become sorted categories and X is the category's index; "B" folds into
    // "b", so the "b" line point sums 1 + 3 = 4.
    TasGraph2DData data(otString, TasRepeatMode::Sum, true, true);
    data.AddRow(S("b"), 1);
    data.AddRow(S("a"), 2);
    data.AddRow(S("B"), 3);
    data.Finish();
    EXPECT_EQ(data.Categories(), L({"a", "b"}));
    ASSERT_EQ(data.LinePoints().size(), 2);
    EXPECT_EQ(data.LinePoints()[0].X, 0);
    EXPECT_EQ(data.LinePoints()[0].Label, S("a"));
    EXPECT_EQ(data.LinePoints()[1].X, 1);
    EXPECT_DOUBLE_EQ(data.LinePoints()[1].Y, 4);
    // Scatter points keep feed order, so the first is the "b" row, placed at its category index 1.
    EXPECT_EQ(data.ScatterPoints()[0].X, 1);
    EXPECT_EQ(data.ScatterPoints()[0].Label, S("b"));
}

TEST(Graph2DData, DatesAreDayNumbersAndUnreadableOnesZero)
{
    // With a date rule IsDateTime is set and X is a day number; the unreadable text gets X 0, so
    // its point sorts before the date's point at 2.
    TasGraph2DData data(otDate, TasRepeatMode::Max, true, false, TasValueFormat(QLocale::c()));
    data.AddRow(S("@D19000101"), 1);
    data.AddRow(S("no date"), 2);
    data.Finish();
    ASSERT_EQ(data.LinePoints().size(), 2);
    EXPECT_EQ(data.LinePoints()[0].X, 0);
    EXPECT_EQ(data.LinePoints()[1].X, 2);
    EXPECT_TRUE(data.IsDateTime());
}

// ---- 3D --------------------------------------------------------------------

// Feeds rows of (X, Y, Z) texts over rules X, Y, and a third rule.
void Feed(TasGraph3DData& data, TasOptimizationVectorList& vectors, bool rebuild,
          const QVector<QStringList>& rows)
{
    // Begin takes the vector list and whether to rebuild it from the rows; with rebuild false the
    // caller's vectors, and any filter selection in them, stay as they are.
    data.Begin(vectors, rebuild);
    for (const QStringList& row : rows)
        data.AddRow(row.constData(), row[3].toDouble(), row[4].toLongLong());
    data.Finish();
}

// By X and Y: (1,1) gets Z 10 and 20 from ids 1 and 2, (1,2) gets 5, (2,1) gets 0, and (2,2) gets
// no row.
const QVector<QStringList> FourRows = {
    L({"1", "1", "a", "10", "1"}),
    L({"1", "1", "a", "20", "2"}),
    L({"1", "2", "a", "5", "3"}),
    L({"2", "1", "a", "0", "4"}),
};

struct CellCase {
    const char* name;
    TasRepeatMode mode;
    // Expected value of cell (0, 0), the only cell with two rows.
    double cell11;
};

TEST(Graph3DData, CellsCombineTheirRowsByTheRepeatedMode)
{
    const CellCase cases[] = {
        {"average", TasRepeatMode::Average, 15},
        {"sum", TasRepeatMode::Sum, 30},
        {"max", TasRepeatMode::Max, 20},
        {"min", TasRepeatMode::Min, 10},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        // X is rule 0 and Y rule 1; Cell takes the X index then the Y index, so Cell(0, 1) is X
        // "1", Y "2".
        TasGraph3DData data({otInteger, otInteger, otString}, 0, 1, TasGraph3DData::HeatMap, c.mode);
        TasOptimizationVectorList vectors;
        Feed(data, vectors, true, FourRows);
        ASSERT_EQ(data.Nx(), 2);
        ASSERT_EQ(data.Ny(), 2);
        EXPECT_DOUBLE_EQ(data.Cell(0, 0).Value, c.cell11);
        EXPECT_EQ(data.Cell(0, 0).Rows, 2);
        EXPECT_EQ(data.Cell(0, 0).Id, 1);
        EXPECT_DOUBLE_EQ(data.Cell(0, 1).Value, 5);
        // Cell (1, 0) holds a real Z of 0 from one row, while (1, 1) is 0 because it has no rows;
        // only Rows tells them apart.
        EXPECT_DOUBLE_EQ(data.Cell(1, 0).Value, 0);
        EXPECT_EQ(data.Cell(1, 0).Rows, 1);
        EXPECT_EQ(data.Cell(1, 1).Rows, 0) << "a cell without rows";
        EXPECT_DOUBLE_EQ(data.Cell(1, 1).Value, 0);
        EXPECT_EQ(data.PlotSet(), 4);
    }
}

TEST(Graph3DData, RebuiltVectorsCarryTheAxisMarksAndNumericOrder)
{
    // Y is the third rule here, a text rule, so its vector keeps text order while the integer X
    // vector is sorted as numbers.
    TasGraph3DData data({otInteger, otInteger, otString}, 0, 2, TasGraph3DData::HeatMap, TasRepeatMode::Max);
    TasOptimizationVectorList vectors;
    Feed(data, vectors, true,
         {L({"10", "1", "b", "1", "1"}), L({"9", "1", "A", "2", "2"}), L({"100", "1", "a", "3", "3"})});
    // A rebuild fills one vector per rule and marks the ones used as X and Y.
    ASSERT_EQ(vectors.Count(), 3);
    EXPECT_EQ(vectors.Item(0)->Values(), L({"9", "10", "100"}));
    EXPECT_TRUE(vectors.Item(0)->XMark);
    EXPECT_TRUE(vectors.Item(2)->YMark);
    EXPECT_EQ(vectors.Item(2)->Values(), L({"A", "b"}));
    // "a" differs from "A" only in case: it shares A's cell.
    EXPECT_EQ(data.Ny(), 2);
    // Cell(2, 0) is X "100" at index 2 and Y "A" at index 0; it holds only the "a" row, with Z 3.
    EXPECT_EQ(data.Cell(2, 0).Rows, 1);
    EXPECT_DOUBLE_EQ(data.Cell(2, 0).Value, 3);
}

TEST(Graph3DData, AFilterPlotsOnlyRowsWithExactlyTheSelectedValue)
{
    // The third rule's texts include "07", a different text from "7".
    const QVector<QStringList> rows = {
        L({"1", "1", "7", "1", "1"}), L({"1", "2", "7", "2", "2"}), L({"2", "1", "8", "3", "3"}),
        L({"2", "2", "07", "4", "4"}), L({"2", "2", "7", "5", "5"}),
    };
    TasGraph3DData data({otInteger, otInteger, otString}, 0, 1, TasGraph3DData::HeatMap, TasRepeatMode::Sum);
    TasOptimizationVectorList vectors;
    Feed(data, vectors, true, rows);
    EXPECT_EQ(data.PlotSet(), 5);

    TasOptimizationVector& third = *vectors.Item(2);
    third.Enabled = true;
    // The second Feed passes rebuild false so this selection survives into the filtered pass.
    third.Select(third.IndexOf(S("7")));
    Feed(data, vectors, false, rows);
    // Three rows carry exactly "7"; the "8" row and the "07" row are left out.
    EXPECT_EQ(data.PlotSet(), 3);
    EXPECT_DOUBLE_EQ(data.Cell(1, 1).Value, 5) << "\"07\" is not \"7\"";
    // X 2, Y 1 had only the "8" row, so under the filter it has none.
    EXPECT_EQ(data.Cell(1, 0).Rows, 0);
    EXPECT_EQ(vectors.Item(2)->Selected(), third.Selected()) << "a redraw keeps the vectors";
}

TEST(Graph3DData, PlateauModeFavoursABroadRegionOverALoneSpike)
{
    // A 5 x 5 grid: a plateau of 8 in the 3 x 3 corner at (0..2, 0..2), a
    // lone spike of 20 at (4, 4), 0 elsewhere.
    QVector<QStringList> rows;
    // Ids count up from 1 with X in the outer loop.
    qint64 id = 1;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            const double z = (x <= 2 && y <= 2) ? 8 : (x == 4 && y == 4 ? 20 : 0);
            // Each row is X, Y, the third rule's text, Z and id, the layout Feed expects.
            rows.append(L({}) << QString::number(x) << QString::number(y) << S("a") << QString::number(z)
                              << QString::number(id++));
        }
    TasGraph3DData plain({otInteger, otInteger, otString}, 0, 1, TasGraph3DData::HeatMap, TasRepeatMode::Average);
    // Same rows for both grids; only the repeat mode differs.
    TasGraph3DData plateau({otInteger, otInteger, otString}, 0, 1, TasGraph3DData::HeatMap, TasRepeatMode::Plateau);
    TasOptimizationVectorList v1, v2;
    Feed(plain, v1, true, rows);
    Feed(plateau, v2, true, rows);
    EXPECT_DOUBLE_EQ(plain.Cell(4, 4).Value, 20);
    // Plateau gives each cell the mean over itself and its filled neighbours in the 3 x 3 block
    // around it; the corner (4, 4) has three neighbours, all 0.
    EXPECT_DOUBLE_EQ(plateau.Cell(4, 4).Value, 5) << "(20 + 0 + 0 + 0) / 4";
    EXPECT_DOUBLE_EQ(plateau.Cell(1, 1).Value, 8) << "the middle of the plateau";
    EXPECT_GT(plateau.Cell(1, 1).Value, plateau.Cell(4, 4).Value);
    // MaxCell reports the peak after the plateau mean, not the raw 20.
    EXPECT_DOUBLE_EQ(plateau.MaxCell(), 8);
    // Rows still counts only the cell's own rows, not its neighbours'.
    EXPECT_EQ(plateau.Cell(4, 4).Rows, 1);

    // Cells without rows stay empty and do not count as neighbours.
    rows.removeIf([](const QStringList& r) { return r[0] == S("3") && r[1] == S("3"); });
    Feed(plateau, v2, true, rows);
    EXPECT_EQ(plateau.Cell(3, 3).Rows, 0);
    EXPECT_DOUBLE_EQ(plateau.Cell(3, 3).Value, 0);
    // With (3, 3) empty, (4, 4) averages itself and its two filled neighbours: 20 / 3.
    EXPECT_DOUBLE_EQ(plateau.Cell(4, 4).Value, 20.0 / 3);
}

TEST(Graph3DData, ScatterPointsAreRowsColouredByZ)
{
    // Y is text, so each point sits at its category's position in sorted order: "b" is 1.
    TasGraph3DData data({otInteger, otString, otString}, 0, 1, TasGraph3DData::Scatter, TasRepeatMode::Average);
    TasOptimizationVectorList vectors;
    Feed(data, vectors, true, {L({"5", "b", "a", "1", "1"}), L({"7", "a", "a", "3", "2"})});
    ASSERT_EQ(data.Points().size(), 2);
    EXPECT_EQ(data.Points()[0].X, 5);
    EXPECT_EQ(data.Points()[0].Y, 1) << "a category lies at its position";
    // Green scales Z from its minimum 1 to its maximum 3 onto 0..255.
    EXPECT_EQ(data.Points()[0].Green, 0);
    EXPECT_EQ(data.Points()[1].Green, 255);

    // Unlike the 2D scatter, which keeps -1 when all values match, the 3D scatter paints every
    // point full green when all Z are equal.
    Feed(data, vectors, true, {L({"5", "b", "a", "4", "1"}), L({"7", "a", "a", "4", "2"})});
    EXPECT_EQ(data.Points()[0].Green, 255) << "all Z equal: every point pure green";
    EXPECT_EQ(data.Points()[1].Green, 255);
}

// ---- rows through the database ----------------------------------------------

class GraphRowsFixture : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        // Three stored results over an integer, a real and a text rule, with ClosedNetProfit 10,
        // 20 and 30 in that order.
        UseSetup({otInteger, otReal, otString});
        const QVector<QStringList> cases = {L({"1", "0.5", "a"}), L({"1", "1.5", "a"}), L({"2", "0.5", "b"})};
        for (int i = 0; i < cases.size(); ++i)
            ASSERT_EQ(db.StoreResult(cases[i], {{S("ClosedNetProfit"), 10.0 * (i + 1), 0, 0, 4}}),
                      TasStoreOutcome::Stored);
        // Commits the stored results before any test reads them.
        ASSERT_TRUE(db.CommitPending());
    }
};

TEST_F(GraphRowsFixture, GraphsReadTheViewThroughOneCursor)
{
    const QString sql = S("Select  cb.* FROM OpResult cb");
    TasGraph2DData line(otInteger, TasRepeatMode::Average, true, false, TasValueFormat(QLocale::c()));
    // The value column is found though its name is given in lower case; X "1" averages 10 and 20
    // to 15.
    EXPECT_EQ(line.Read(db, sql, 1, S("closednetprofit")), TasGraphRowWalk::Outcome::Done);
    ASSERT_EQ(line.LinePoints().size(), 2);
    EXPECT_DOUBLE_EQ(line.LinePoints()[0].Y, 15);

    // The grid's vectors come from the rows read: the real rule gives "0.5" and "1.5", the text
    // rule "a" and "b".
    TasGraph3DData grid({otInteger, otReal, otString}, 0, 1, TasGraph3DData::HeatMap, TasRepeatMode::Sum,
                        TasValueFormat(QLocale::c()));
    TasOptimizationVectorList vectors;
    EXPECT_EQ(grid.Read(db, sql, S("ClosedNetProfit"), vectors, true), TasGraphRowWalk::Outcome::Done);
    EXPECT_EQ(vectors.Item(1)->Values(), L({"0.5", "1.5"}));
    EXPECT_EQ(vectors.Item(2)->Values(), L({"a", "b"}));
    // Cell (0, 1) is X "1", Y "1.5", the second stored result with 20; cell (1, 0) is the third
    // result, id 3.
    EXPECT_DOUBLE_EQ(grid.Cell(0, 1).Value, 20);
    EXPECT_EQ(grid.Cell(1, 0).Id, 3);

    // NoValueColumn is an outcome of its own, apart from Failed, which comes from SQL that cannot
    // run and also fills the error text.
    EXPECT_EQ(grid.Read(db, sql, S("NoSuchColumn"), vectors, true), TasGraphRowWalk::Outcome::NoValueColumn);
    EXPECT_EQ(vectors.Count(), 3) << "a missing Z column leaves the vectors alone";
    QString error;
    EXPECT_EQ(line.Read(db, S("Select nonsense From"), 1, S("ClosedNetProfit"), &error),
              TasGraphRowWalk::Outcome::Failed);
    EXPECT_FALSE(error.isEmpty());
}

// ---- refinement --------------------------------------------------------------

TOptimizationSetupItem Rule(int kind, int opBy, const char* start, const char* last, const char* inc,
                            const char* minInc = "")
{
    // Builds an enabled rule with Fixed set to the start text.
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.OpType = kind;
    rule.OpBy = opBy;
    rule.OpStart = S(start);
    rule.OpLast = S(last);
    rule.OpInc = S(inc);
    rule.MinInc = S(minInc);
    rule.Fixed = S(start);
    return rule;
}

class RefinementFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup.AddItem(Rule(otInteger, obRange, "10", "50", "10", "5")); // X
        setup.AddItem(Rule(otInteger, obRange, "1", "4", "1"));         // Y, no minimum increment
        setup.AddItem(Rule(otInteger, obRange, "1", "3", "1"));         // filtered
        TOptimizationSetupItem off = Rule(otInteger, obFixed, "9", "9", "1");
        off.Enable = false;
        setup.AddItem(off); // disabled: one value in the view
        // The vectors mirror the view: X holds 10..50, Y 1..4, the filtered rule 1..3 with "2"
        // selected at index 1, and the disabled rule only 9.
        vectors.Build(4);
        vectors.Item(0)->AddValues(L({"10", "20", "30", "40", "50"}));
        vectors.Item(1)->AddValues(L({"1", "2", "3", "4"}));
        vectors.Item(2)->AddValues(L({"1", "2", "3"}));
        vectors.Item(3)->AddValue(S("9"));
        for (int i = 0; i < 4; ++i)
            vectors.Item(i)->SetNumeric();
        vectors.Item(2)->Enabled = true;
        vectors.Item(2)->Select(1);
    }

    TOptimizationSetupObject setup;
    TasOptimizationVectorList vectors;
    // Format passed to every plan call that reads or writes rule values.
    TasValueFormat format{QLocale::c()};
};

TEST_F(RefinementFixture, AZoomOverOneXColumnMakesXFixed)
{
    TasRefinementPlan::Span x, y;
    // GridSpan turns fractional grid coordinates into an index range, with either end given first;
    // here 1.8 and 2.3 both give 2, and 2.6 and 0.7 give 3 and 1, as rounding each end to the
    // nearest index would.
    ASSERT_TRUE(TasRefinementPlan::GridSpan(1.8, 2.3, 5, x));
    ASSERT_TRUE(TasRefinementPlan::GridSpan(2.6, 0.7, 4, y));
    EXPECT_EQ(x.Low, 2);
    EXPECT_EQ(x.High, 2);
    EXPECT_EQ(y.Low, 1);
    EXPECT_EQ(y.High, 3);
    // X covers one column, so it becomes fixed at the vector value at index 2, "30"; Y spans
    // indexes 1..3, values 2 to 4.
    const TOptimizationSetupObject adjusted = TasRefinementPlan::AdjustRules(setup, vectors, 0, x, 1, y, format);
    EXPECT_EQ(adjusted.Item(0)->OpBy, obFixed);
    EXPECT_EQ(adjusted.Item(0)->Fixed, S("30"));
    EXPECT_EQ(adjusted.Item(1)->OpBy, obRange);
    EXPECT_EQ(adjusted.Item(1)->OpStart, S("2"));
    EXPECT_EQ(adjusted.Item(1)->OpLast, S("4"));
    EXPECT_EQ(adjusted.Item(1)->OpInc, S("1")) << "no minimum increment: the rule's own step";
    // The filtered rule is fixed at its selected value, and the disabled rule is enabled and fixed
    // at its one view value.
    EXPECT_EQ(adjusted.Item(2)->OpBy, obFixed);
    EXPECT_EQ(adjusted.Item(2)->Fixed, S("2")) << "the filter's value";
    EXPECT_TRUE(adjusted.Item(3)->Enable);
    EXPECT_EQ(adjusted.Item(3)->Fixed, S("9"));
}

TEST_F(RefinementFixture, SpansOutsideTheGridAreClippedOrRefused)
{
    TasRefinementPlan::Span span;
    // A span lying wholly outside 0..4 is refused: 5.6 rounds past index 4 and -0.6 below 0.
    EXPECT_FALSE(TasRefinementPlan::GridSpan(5.6, 9, 5, span));
    EXPECT_FALSE(TasRefinementPlan::GridSpan(-3, -0.6, 5, span));
    // A span only partly outside is clipped, so -2 becomes 0.
    ASSERT_TRUE(TasRefinementPlan::GridSpan(-2, 1.2, 5, span));
    EXPECT_EQ(span.Low, 0);
    EXPECT_EQ(span.High, 1);
    // ValueSpan maps a value range to the indexes of the vector values inside it: 20, 30 and 40
    // lie between 15 and 41.
    ASSERT_TRUE(TasRefinementPlan::ValueSpan(15, 41, *vectors.Item(0), otInteger, format, span));
    EXPECT_EQ(span.Low, 1);
    EXPECT_EQ(span.High, 3);
    // No vector value lies between 21 and 29, so there is no span.
    EXPECT_FALSE(TasRefinementPlan::ValueSpan(21, 29, *vectors.Item(0), otInteger, format, span));
}

TEST_F(RefinementFixture, OnlyCombinationsNotStoredAreQueuedFirstRuleFastest)
{
    // X indexes 1..2 are 20..30, which with the minimum increment 5 gives 20, 25, 30; Y indexes
    // 0..1 are 1 and 2; the other rules stay at 2 and 9: six combinations.
    TasRefinementPlan::Span x{1, 2}, y{0, 1};
    const TOptimizationSetupObject adjusted = TasRefinementPlan::AdjustRules(setup, vectors, 0, x, 1, y, format);
    EXPECT_EQ(adjusted.Item(0)->OpInc, S("5")) << "the minimum increment";
    TOptimizationGlobalStateObject state;
    // An older pending case that QueueCases is expected to drop.
    state.AppendPending(L({"old", "case", "x", "y"}));
    const QSet<QString> stored = {S("25|1|2|9"), S("30|2|2|9")};
    qint64 queued = -1;
    // The callback answers whether a combination is already stored; 25|1 and 30|2 are, so four
    // remain, queued with the X value changing fastest.
    EXPECT_TRUE(TasRefinementPlan::QueueCases(
        adjusted, format, [&](const QStringList& values) { return stored.contains(values.join(QLatin1Char('|'))); },
        state, queued));
    QStringList got;
    for (int i = 0; i < state.PendingCount(); ++i)
        got << state.PendingAt(i).join(QLatin1Char('|'));
    EXPECT_EQ(got, L({"20|1|2|9", "30|1|2|9", "20|2|2|9", "25|2|2|9"}));
    EXPECT_EQ(queued, 4);
}

TEST_F(RefinementFixture, ARegionOfTooManyCombinationsIsRefusedBeforeAnyLookup)
{
    struct Case {
        const char* name;
        const char* xLast;   // X from 1 by 1
        const char* yLast;   // Y from 1 by 1
        qint64 combinations; // with the filtered and the disabled rule fixed
        bool accepted;
    };
    // The limit is 100000 combinations: 1000 X values times 100 Y values is accepted, 101 Y values
    // is not.
    const Case cases[] = {
        {"at the limit", "1000", "100", 100000, true},
        {"one row past it", "1000", "101", 101000, false},
        {"past any qint64", "2000000000", "2000000000", std::numeric_limits<qint64>::max(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The X and Y rules are replaced after AdjustRules so the counts come from each case's own
        // ranges.
        TOptimizationSetupObject adjusted = TasRefinementPlan::AdjustRules(setup, vectors, 0, {0, 4}, 1, {0, 3}, format);
        *adjusted.Item(0) = Rule(otInteger, obRange, "1", c.xLast, "1");
        *adjusted.Item(1) = Rule(otInteger, obRange, "1", c.yLast, "1");
        if (c.combinations == std::numeric_limits<qint64>::max()) {
            // A third huge rule takes the product past any qint64.
            *adjusted.Item(2) = Rule(otInteger, obRange, "1", "2000000000", "1");
        }
        // When the product of three ranges of 2000000000 values exceeds qint64, CombinationCount
        // returns the qint64 maximum.
        EXPECT_EQ(TasRefinementPlan::CombinationCount(adjusted, format), c.combinations);
        TOptimizationGlobalStateObject state;
        state.AppendPending(L({"old", "case", "x", "y"}));
        int lookups = 0;
        qint64 queued = -1;
        QString error;
        const bool accepted = TasRefinementPlan::QueueCases(
            adjusted, format, [&](const QStringList&) { return ++lookups % 2 == 0; }, state, queued, &error);
        EXPECT_EQ(accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(lookups, c.combinations);
            EXPECT_EQ(queued, c.combinations / 2);
            EXPECT_TRUE(error.isEmpty());
        } else {
            // A refused region makes no lookups and queues nothing, yet still clears the pending
            // list.
            EXPECT_EQ(lookups, 0);
            EXPECT_EQ(queued, 0);
            EXPECT_EQ(state.PendingCount(), 0) << "the earlier pending cases are gone either way";
            EXPECT_TRUE(error.contains(S("at most"))) << error.toStdString();
        }
    }
}

} // namespace

namespace {

// ---- saved choices -------------------------------------------------------------

TEST(GraphSettings, PendingChoicesAreSavedUnchangedAndTakenOnce)
{
    TasKeyValueList stored;
    stored.SetValue(S("Def3DGraph_SelectedQuery"), S("Quick Query"));
    stored.SetValue(S("Def3DGraph_Style"), S("7"));
    stored.SetValue(S("Def3DGraph_XField"), S("Fast"));
    stored.SetValue(S("Def3DGraph_ZField"), S("ClosedNetProfit"));
    stored.SetValue(S("Def3DGraph_Repeat"), S("Plateau (3x3 mean)"));
    // The constructor flag picks the graph kind: with true an unknown style falls back to
    // HeatMap3D, with false a missing style falls back to Line2D.
    TasGraphSettings settings(true);
    settings.Load(stored, S("Def3DGraph_"));
    // Load leaves the read choices pending until Take.
    EXPECT_TRUE(settings.IsPending());
    EXPECT_EQ(settings.Style, int(TasGraphSettings::HeatMap3D)) << "an unknown style restores as Heat Map";

    TasGraphSettings current(true);
    current.XField = S("Slow");
    TasKeyValueList saved;
    // While choices are pending, Save writes them as loaded, the repeat text included, rather than
    // the current settings passed in.
    settings.Save(saved, S("P_"), current);
    EXPECT_EQ(saved.Get(S("P_XField")), S("Fast"));
    EXPECT_EQ(saved.Get(S("P_Repeat")), S("Plateau (3x3 mean)"));

    // Take hands over the pending choices once; afterwards Save writes the current settings, so
    // XField becomes "Slow".
    const TasGraphSettings taken = settings.Take();
    EXPECT_EQ(taken.ZField, S("ClosedNetProfit"));
    EXPECT_FALSE(settings.IsPending());
    settings.Save(saved, S("P_"), current);
    EXPECT_EQ(saved.Get(S("P_XField")), S("Slow"));

    TasGraphSettings twoD(false);
    TasKeyValueList none;
    twoD.Load(none, S("Def2DGraph_"));
    EXPECT_EQ(twoD.Style, int(TasGraphSettings::Line2D)) << "a missing style restores as Line";
}

TEST(GraphChoices, ListsAndTheirFallbacks)
{
    // Blank or whitespace-only names become Op_ plus the 1-based position.
    EXPECT_EQ(TasGraphChoices::RuleItems(L({"Fast", "", " "})), L({"Fast", "Op_2", "Op_3"}));
    // DistinctY takes X, the wanted Y and the rule count; a Y equal to X moves to the next rule,
    // wrapping to 0 when X is the last, and a different Y is kept.
    EXPECT_EQ(TasGraphChoices::DistinctY(1, 1, 3), 2);
    EXPECT_EQ(TasGraphChoices::DistinctY(2, 2, 3), 0) << "X is the last rule";
    EXPECT_EQ(TasGraphChoices::DistinctY(0, 2, 3), 2);
    // IndexOrFirst falls back to 0 for a missing name and gives -1 only for an empty list.
    EXPECT_EQ(TasGraphChoices::IndexOrFirst(L({"A", "B"}), S("B")), 1);
    EXPECT_EQ(TasGraphChoices::IndexOrFirst(L({"A", "B"}), S("Gone")), 0) << "a column no longer visible";
    EXPECT_EQ(TasGraphChoices::IndexOrFirst({}, S("A")), -1);
}

} // namespace

namespace {

// ---- report windows ------------------------------------------------------------

TEST(ReportWindowKeys, NamesCountOnAndTheListReadsBackSkippingNothing)
{
    // Each counter numbers on across every base name it is given, so the graph counter gives 1
    // then 2, independent of the query counter.
    TasReportNameCounter graphs, queries;
    EXPECT_EQ(graphs.Next(S("2D Graph")), S("2D Graph1"));
    EXPECT_EQ(queries.Next(S("QuickQuery")), S("QuickQuery1"));
    EXPECT_EQ(graphs.Next(S("3D Graph")), S("3D Graph2"));

    TasKeyValueList list;
    // Write stores the count and each window's type under the prefix and its 0-based index, then
    // lets the callback save the rest under the same prefix; an unknown type is written as given.
    TasReportWindowKeys::Write(list, S("GraphsCount"), S("Graphs_"), L({"2DGraph", "Unknown", "3DGraph"}),
                               [&](int i, const QString& prefix) {
                                   // Left is 10 times the index and the third window has width 0,
                                   // to check that a zero width reads back.
                                   TasReportWindowGeometry g{10 * i, 20, i == 2 ? 0 : 300, 200};
                                   g.Save(list, prefix);
                               });
    EXPECT_EQ(list.Get(S("GraphsCount")), S("3"));
    EXPECT_EQ(list.Get(S("Graphs_1_Type")), S("Unknown"));
    EXPECT_EQ(list.Get(S("Graphs_2_WindowLeft")), S("20"));

    QStringList opened;
    // Read calls back once per stored window, in order, with its type and prefix.
    TasReportWindowKeys::Read(list, S("GraphsCount"), S("Graphs_"), [&](const QString& type, const QString& prefix) {
        TasReportWindowGeometry g;
        g.Load(list, prefix);
        opened << QStringLiteral("%1@%2,%3 %4").arg(type).arg(g.Left).arg(g.Top).arg(g.Width);
    });
    EXPECT_EQ(opened, L({"2DGraph@0,20 300", "Unknown@10,20 300", "3DGraph@20,20 0"}));

    TasKeyValueList damaged;
    // A count far larger than the entries present must not make Read call back for each missing
    // index.
    damaged.SetValue(S("QueriesCount"), S("1000000"));
    int calls = 0;
    TasReportWindowKeys::Read(damaged, S("QueriesCount"), S("Queries_"), [&](const QString&, const QString&) { ++calls; });
    EXPECT_LE(calls, 1) << "a count beyond what the list holds is cut";
}

} // namespace

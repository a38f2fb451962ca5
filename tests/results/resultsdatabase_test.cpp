/*
 * Drives the results database through ResultsFixture. StoreResult adds one OpResult row per case
 * of rule values with its statistics, and the first stored case creates the file and table.
 * FindCase looks a case up by its rule values. Query and OpenQuery run read-only statements, and
 * Restructure drops the columns marked in the visibility grid. Values pass through a
 * TasValueFormat, so the table keeps locale-free values while callers read and write display form.
 * Column indexes are made only when a query needs them, and IndexProgress reports their progress.
 * The expected rows show that Stats(names, base) gives the k-th statistic base + k, with its _L
 * and _S sides 0.25 and 0.5 higher.
 */
#include "resultsfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

// Gives display forms with a decimal comma and day.month.year dates, unlike the C locale.
const QLocale German(QLocale::German, QLocale::Germany);

// One rule of every kind, its value in storage form, and how OpResult keeps
// it (typeof and text).
struct KindCase {
    int kind;
    const char* storage;
    const char* type;
    const char* stored;
};

// Rules are numbered by their position here, so KindCases[k] is column Op_{k+1}. Dates and times
// are kept as ISO text, and integers and colors as integers.
const KindCase KindCases[] = {
    {otInteger, "-42", "integer", "-42"},
    {otReal, "@2.5", "real", "2.5"},
    {otDate, "@D20070315", "text", "2007-03-15"},
    {otTime, "@T093005", "text", "09:30:05"},
    {otDateTime, "@M20070315093005", "text", "2007-03-15T09:30:05"},
    {otString, "EUR/USD", "text", "EUR/USD"},
    {otFormula, "Close > Average(Close, 20)", "text", "Close > Average(Close, 20)"},
    {otColor, "16711680", "integer", "16711680"},
};

// The rule kinds in table order, used as the setup so each case below fills every rule once.
QVector<int> AllKinds()
{
    QVector<int> kinds;
    for (const KindCase& c : KindCases)
        kinds << c.kind;
    return kinds;
}

// Converts every storage value to the display form of the given format, giving the values a user
// of that locale would enter.
QStringList DisplayValues(const TasValueFormat& format)
{
    QStringList values;
    for (const KindCase& c : KindCases)
        values << format.StorageToDisplay(S(c.storage), c.kind);
    return values;
}

struct LocalePair {
    const char* name;
    QLocale store;
    QLocale read;
    // Gives each parameter its name in gtest output, so a failure names the locale pair.
    friend void PrintTo(const LocalePair& pair, std::ostream* out) { *out << pair.name; }
};

class LocaleRoundTrip : public ResultsFixture, public ::testing::WithParamInterface<LocalePair> {};

} // namespace

// A case is stored in one locale's display form and found, and read back in
// display form, under another; OpResult keeps locale-free values.
TEST_P(LocaleRoundTrip, EveryKindIsFoundAndReadUnderTheOtherLocale)
{
    // A case is stored through one format and looked up through the other. It is found only if the
    // table keeps values that do not depend on the locale.
    const TasValueFormat storeFormat(GetParam().store);
    const TasValueFormat readFormat(GetParam().read);
    // The setup must come before the first StoreResult, which creates the table with these rule
    // columns.
    UseSetup(AllKinds());
    db.SetValueFormat(storeFormat);
    ASSERT_EQ(db.StoreResult(DisplayValues(storeFormat), Stats(L({"NetProfit"}))), TasStoreOutcome::Stored);

    db.SetValueFormat(readFormat);
    bool found = false;
    qint64 id = 0;
    ASSERT_TRUE(db.FindCase(DisplayValues(readFormat), found, id));
    EXPECT_TRUE(found);
    EXPECT_EQ(id, 1);
    // The same case in the other locale's form is recognised and not stored a second time.
    EXPECT_EQ(db.StoreResult(DisplayValues(readFormat), Stats(L({"NetProfit"}))), TasStoreOutcome::AlreadyRecorded);

    QStringList select;
    // For each rule this selects typeof and the value concatenated with '', so raw holds the type
    // at position 2k and the stored text at 2k+1.
    for (int k = 1; k <= int(std::size(KindCases)); ++k)
        select << QStringLiteral("typeof(Op_%1), Op_%1 || ''").arg(k);
    const QStringList raw = Rows(S("Select ") + select.join(S(", ")) + S(" From OpResult")).value(0);
    const QStringList shown = Rows(S("Select cb.* From OpResult cb")).value(0);
    for (int k = 0; k < int(std::size(KindCases)); ++k) {
        SCOPED_TRACE(KindCases[k].storage);
        EXPECT_EQ(raw.value(2 * k), S(KindCases[k].type));
        EXPECT_EQ(raw.value(2 * k + 1), S(KindCases[k].stored));
        // Reading back through the current format turns the stored values into the reading
        // locale's display form.
        EXPECT_EQ(shown.value(k), DisplayValues(readFormat)[k]);
    }
}

// The lambda names each instance after its pair, so the tests read as CToGerman and GermanToC.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleRoundTrip,
                         ::testing::Values(LocalePair{"CToGerman", QLocale::c(), German},
                                           LocalePair{"GermanToC", German, QLocale::c()}),
                         [](const auto& info) { return std::string(info.param.name); });

// German dates are stored as ISO text, so Order By sorts them by calendar. Sorted as display text,
// "01.02.2010" would come before "15.03.2007".
TEST_F(ResultsFixture, DatesSortInCalendarOrder)
{
    UseSetup({otDate});
    db.SetValueFormat(TasValueFormat(German));
    for (const char* day : {"01.02.2010", "15.03.2007", "31.12.2009"})
        ASSERT_EQ(db.StoreResult({S(day)}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    EXPECT_EQ(Rows(S("Select Op_1 From OpResult Order By Op_1")),
              (QVector<QStringList>{{S("15.03.2007")}, {S("31.12.2009")}, {S("01.02.2010")}}));
}

TEST_F(ResultsFixture, FirstResultCreatesTableAndIdsCount)
{
    RecordingView view;
    db.AddObserver(&view);
    bool found = true;
    qint64 id = 0;
    // Before the first store there is no table, so FindCase fails rather than reporting not found.
    EXPECT_FALSE(db.FindCase({S("1"), S("0.5")}, found, id)) << "no table yet";

    // The first store creates the file and the table. Each statistic gets its own column plus _L
    // and _S, the rules come first and ID comes last, and IndexStr lists the rules.
    ASSERT_EQ(db.StoreResult({S("1"), S("0.5")}, Stats(L({"NetProfit", "Trades"}))), TasStoreOutcome::Stored);
    EXPECT_TRUE(QFile::exists(working));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Schema().ColumnNames(), L({"Op_1", "Op_2", "NetProfit", "NetProfit_L", "NetProfit_S", "Trades",
                                             "Trades_L", "Trades_S", "ID"}));
    EXPECT_EQ(db.IndexStr(), S("Op_1;Op_2"));
    // The observer is suspended while the table is made and resumed with a note that it was
    // created.
    EXPECT_EQ(view.calls, L({"Suspend", "Reopen", "Resume(created)", "Apply"}));
    EXPECT_EQ(statisticsChanged, 1);

    // "Unknown" has no column and is ignored, while Trades gets no value and stays NULL. The
    // repeated case 1 is refused with its first values kept.
    ASSERT_EQ(db.StoreResult({S("2"), S("0.5")}, Stats(L({"NetProfit", "Unknown"}), 20.0)), TasStoreOutcome::Stored);
    EXPECT_EQ(db.StoreResult({S("1"), S("0.5")}, Stats(L({"NetProfit"}), 30.0)), TasStoreOutcome::AlreadyRecorded);
    EXPECT_TRUE(db.FindCase({S("2"), S("0.5")}, found, id));
    EXPECT_TRUE(found);
    EXPECT_EQ(id, 2);
    EXPECT_TRUE(db.FindCase({S("3"), S("0.5")}, found, id));
    EXPECT_FALSE(found);
    // An empty value list cannot match any row, so FindCase fails.
    EXPECT_FALSE(db.FindCase({}, found, id));

    // Statistics without a column are ignored, columns without one stay
    // empty.
    EXPECT_EQ(Rows(S("Select ID, NetProfit, NetProfit_L, NetProfit_S, Trades From OpResult Order By ID")),
              (QVector<QStringList>{{S("1"), S("10"), S("10.25"), S("10.5"), S("11")},
                                    {S("2"), S("20"), S("20.25"), S("20.5"), QString()}}));
    EXPECT_EQ(db.LastResultId(), 2);

    // One unique key over the rules; a column's index comes when a query
    // first needs it (ColumnIndexesAreMadeWhenAQueryFirstNeedsThem).
    EXPECT_EQ(FileColumn(working, "SELECT name || ':' || \"unique\" FROM pragma_index_list('OpResult') ORDER BY 1"),
              L({"OpKey:1"}));
    EXPECT_TRUE(logs.isEmpty()) << logs.join(S("\n")).toStdString();
}

// Walk-forward adds _W, _WL and _WS columns for each statistic after the in-sample ones, plus a
// visibility row named with _W.
TEST_F(ResultsFixture, WalkForwardAddsColumnsAndVisibilityRows)
{
    for (const bool walkForward : {false, true}) {
        SCOPED_TRACE(walkForward);
        // Discarding first lets each pass build its table from its own setup.
        db.DiscardResults();
        UseSetup({otInteger}, walkForward);
        const QVector<TasStatRecord> outOfSample = Stats(L({"A", "B"}), 50.0);
        ASSERT_EQ(db.StoreResult({S("7")}, Stats(L({"A", "B"})), walkForward ? &outOfSample : nullptr), TasStoreOutcome::Stored);
        QStringList columns = L({"Op_1", "A", "A_L", "A_S", "B", "B_L", "B_S"});
        QStringList names = L({"A", "B"});
        if (walkForward) {
            columns << L({"A_W", "A_WL", "A_WS", "B_W", "B_WL", "B_WS"});
            names << L({"A_W", "B_W"});
        }
        columns << S("ID");
        EXPECT_EQ(db.Schema().ColumnNames(), columns);
        QStringList rows;
        for (int r = 0; r < db.StatVisibility().RowCount(); ++r) {
            // Every visibility row carries the same default cells after its name.
            EXPECT_EQ(db.StatVisibility().Row(r).mid(1), L({"T", "T", "T", "2", "Green/Red", "F"}));
            rows << db.StatVisibility().Cell(r, TasStatVisibility::ColStatistics);
        }
        EXPECT_EQ(rows, names);
        if (walkForward) {
            // Out-of-sample statistics start from base 50, so A_W is 50 and B_WL is 50 + 1 + 0.25
            // = 51.25.
            EXPECT_EQ(Rows(S("Select A, A_W, B_WL, B_WS From OpResult")),
                      (QVector<QStringList>{{S("10"), S("50"), S("51.25"), S("51.5")}}));
        }
    }
}

TEST_F(ResultsFixture, MissingWalkForwardStatisticsAreLoggedAndNotStored)
{
    // A walk-forward setup given no out-of-sample statistics rejects the case, logs one line and
    // stores no row.
    UseSetup({otInteger}, true);
    EXPECT_EQ(db.StoreResult({S("1")}, Stats(L({"A"}))), TasStoreOutcome::Unusable);
    EXPECT_EQ(logs, L({"Statistics received can not be processed"}));
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(ResultsFixture, EmptyAndUnfitValues)
{
    struct Case {
        const char* name;
        QStringList values;
        TasStoreOutcome outcome;
    };
    const Case cases[] = {
        {"empty text becomes N/A", {QString(), S("5")}, TasStoreOutcome::Stored},
        {"empty integer cannot post", {S("x"), QString()}, TasStoreOutcome::Unusable},
        {"text in integer column", {S("y"), S("five")}, TasStoreOutcome::Unusable},
        {"real in integer column", {S("z"), S("1.5")}, TasStoreOutcome::Unusable},
        {"too few values", {S("w")}, TasStoreOutcome::Unusable},
        {"too many values", {S("v"), S("1"), S("2")}, TasStoreOutcome::Unusable},
    };
    // The setup is a text rule followed by an integer rule. Empty text is stored as N/A. An empty,
    // textual or fractional integer, or a wrong number of values, is refused.
    UseSetup({otString, otInteger});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before anything is stored the table does not exist, so the count starts at 0.
        const qint64 before = db.IsOpen() ? RowCount() : 0;
        EXPECT_EQ(db.StoreResult(c.values, Stats(L({"A"}))), c.outcome);
        EXPECT_EQ(RowCount(), before + (c.outcome == TasStoreOutcome::Stored ? 1 : 0));
    }
    EXPECT_EQ(Rows(S("Select Op_1, Op_2 From OpResult")), (QVector<QStringList>{{S("N/A"), S("5")}}));
    bool found = false;
    qint64 id = 0;
    // An empty text maps to N/A on lookup as well, so the stored case is found and refused again.
    ASSERT_TRUE(db.FindCase({QString(), S("5")}, found, id));
    EXPECT_TRUE(found);
    EXPECT_EQ(db.StoreResult({QString(), S("5")}, Stats(L({"A"}))), TasStoreOutcome::AlreadyRecorded)
        << "the N/A case is already stored";
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(ResultsFixture, ResultOfOtherRuleCountIsDroppedSilently)
{
    // The fixture's default setup takes two rules. Cases with three rules or one rule are refused
    // without any log, leaving the single row.
    ASSERT_EQ(db.StoreResult({S("1"), S("2")}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    UseSetup({otInteger, otReal, otInteger});
    EXPECT_EQ(db.StoreResult({S("1"), S("2"), S("3")}, Stats(L({"A"}))), TasStoreOutcome::Unusable);
    UseSetup({otInteger});
    EXPECT_EQ(db.StoreResult({S("4")}, Stats(L({"A"}))), TasStoreOutcome::Unusable);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(ResultsFixture, EmptyStatisticsCreateNoTable)
{
    // With no statistics the case is refused before anything is created, so neither table nor file
    // exists.
    EXPECT_EQ(db.StoreResult({S("1"), S("2")}, {}), TasStoreOutcome::Unusable);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(QFile::exists(working));
}

TEST_F(ResultsFixture, KeepCurrentStatisticsUsesTheVisibilityTable)
{
    TasStatVisibility& grid = db.StatVisibility();
    grid.Fill(L({"X", "Y"}), true);
    grid.SetCell(0, TasStatVisibility::ColDec, S("3"));
    const QVector<QStringList> before = grid.Rows();
    // The third setup argument keeps the grid's statistics X and Y as columns. A has no column and
    // is dropped. Y, the second name given, gets 11, and X stays NULL. The grid itself is left as
    // it was.
    UseSetup({otInteger}, false, true);
    ASSERT_EQ(db.StoreResult({S("1")}, Stats(L({"A", "Y"}))), TasStoreOutcome::Stored);
    EXPECT_EQ(db.Schema().ColumnNames(), L({"Op_1", "X", "X_L", "X_S", "Y", "Y_L", "Y_S", "ID"}));
    EXPECT_EQ(grid.Rows(), before);
    EXPECT_EQ(Rows(S("Select X, Y From OpResult")), (QVector<QStringList>{{QString(), S("11")}}));
}

// Names that are empty, blank or contain a line break are dropped. So are names that clash with ID
// or a rule, repeat another name regardless of case, or collide with a generated suffix. Each
// dropped name gives one log line: eight of the twelve. Names with quotes or brackets are kept as
// they are.
TEST_F(ResultsFixture, HostileStatisticNamesCannotChangeTheSql)
{
    const QStringList names = {S("A\"B"),        S("X\"; DROP TABLE OpResult; --"),
                               S("ID"),          S("op_1"),
                               QString(),        S("  "),
                               S("Line\nBreak"), S("Net_W"),
                               S("Net"),         S("NET"),
                               S("Net_L"),       S("Good [%]")};
    UseSetup({otInteger}, true);
    const QVector<TasStatRecord> statistics = Stats(names);
    ASSERT_EQ(db.StoreResult({S("1")}, statistics, &statistics), TasStoreOutcome::Stored);
    EXPECT_EQ(db.Schema().Statistics(), (QStringList{names[0], names[1], S("Net"), S("Good [%]")}));
    EXPECT_EQ(logs.size(), 8) << logs.join(S("\n")).toStdString();
    QStringList rows;
    for (int r = 0; r < db.StatVisibility().RowCount(); ++r)
        rows << db.StatVisibility().Cell(r, TasStatVisibility::ColStatistics);
    EXPECT_EQ(rows, (QStringList{names[0], names[1], S("Net"), S("Good [%]"), names[0] + S("_W"),
                                 names[1] + S("_W"), S("Net_W"), S("Good [%]_W")}));
    // Each statistic went to its own columns; "Net_L" did not overwrite
    // Net's long side, nor "op_1" the rule.
    EXPECT_EQ(Rows(S("Select Op_1, \"A\"\"B\", \"X\"\"; DROP TABLE OpResult; --_S\", Net, Net_L, "
                     "\"Good [%]_WL\", ID From OpResult")),
              (QVector<QStringList>{{S("1"), S("10"), S("11.5"), S("18"), S("18.25"), S("21.25"), S("1")}}));
}

// With a loaded setup the statement has two blanks before cb.*, and a top count adds a Limit.
// Without a loaded setup the count is ignored.
TEST_F(ResultsFixture, SelectAllSqlTexts)
{
    struct Case {
        bool loaded;
        bool top;
        qint64 n;
        const char* sql;
    };
    const Case cases[] = {
        {false, false, 0, "Select cb.* FROM OpResult cb"},
        {false, true, 10, "Select cb.* FROM OpResult cb"},
        {true, false, 0, "Select  cb.* FROM OpResult cb"},
        {true, true, 25, "Select  cb.* FROM OpResult cb Limit 25"},
    };
    for (const Case& c : cases) {
        TasResultsSetup setup;
        setup.Loaded = c.loaded;
        db.SetSetup(setup);
        EXPECT_EQ(db.SelectAllSql(c.top, c.n), S(c.sql));
    }
    db.ReopenAllQueries();
    EXPECT_EQ(db.AllResultsSql(), S("Select  cb.* FROM OpResult cb"));
}

// Top n right after Select is removed, leaving its blanks. Limit n is placed before a trailing
// semicolon or comment. Topaz, a non-numeric Top, Top elsewhere and a With statement are left
// unchanged.
TEST(ResultsSql, SelectTopIsRewrittenToATrailingLimit)
{
    struct Case {
        const char* sql;
        const char* rewritten;
    };
    const Case cases[] = {
        {"Select Top 10 * From OpResult", "Select  * From OpResult Limit 10"},
        {"  sElEcT\ttOp  5   cb.* FROM OpResult cb Order By ID DESC;",
         "  sElEcT\t   cb.* FROM OpResult cb Order By ID DESC Limit 5;"},
        {"Select\nTop 3\n* From OpResult ;\n", "Select\n\n* From OpResult Limit 3 ;\n"},
        {"Select Top 2 x From t -- best first\n", "Select  x From t Limit 2 -- best first\n"},
        {"Select Top 1 * From t Where s = ';' /* ; */;", "Select  * From t Where s = ';' Limit 1 /* ; */;"},
        {"Select Topaz From OpResult", "Select Topaz From OpResult"},
        {"Select Top x * From OpResult", "Select Top x * From OpResult"},
        {"Select * From OpResult Where Top = 1", "Select * From OpResult Where Top = 1"},
        {"With t As (Select Top 1 * From OpResult) Select * From t", "With t As (Select Top 1 * From OpResult) Select * From t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TasResultsDatabase::RewriteTopClause(S(c.sql)), S(c.rewritten)) << c.sql;
}

TEST_F(ResultsFixture, ReadOnlyQueriesRefuseWrites)
{
    // Stats with base i makes A equal to i, so ordering by A descending gives 3 and then 2.
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(db.StoreResult({QString::number(i), S("0.5")}, Stats(L({"A"}), i)), TasStoreOutcome::Stored);
    const char* const writes[] = {
        "Delete From OpResult",
        "Update OpResult Set A = 0",
        "Insert Into OpResult (Op_1, Op_2, ID) Values (9, 9, 9)",
        "Drop Table OpResult",
        "Drop Index OpKey",
        "Select 1; Delete From OpResult",
        "With t As (Select 1) Delete From OpResult",
        "Create Temp Table t (x)",
        "Attach Database 'other.adb' As other",
        "PRAGMA journal_mode=DELETE",
        "Select load_extension('libc.so.6')",
        "Begin",
        "",
    };
    for (const char* sql : writes) {
        QStringList columns;
        QVector<QStringList> rows;
        QString error;
        EXPECT_FALSE(db.Query(S(sql), columns, rows, &error)) << sql;
        EXPECT_FALSE(error.isEmpty()) << sql;
    }
    EXPECT_EQ(RowCount(), 3);
    // A read using Top, a semicolon and a trailing comment still runs after all the refusals.
    EXPECT_EQ(Rows(S("Select Top 2 Op_1 From OpResult Order By A Desc; -- best first\n")),
              (QVector<QStringList>{{S("3")}, {S("2")}}));
}

TEST_F(ResultsFixture, CursorWalksRankedRowsInDisplayForm)
{
    UseSetup({otInteger, otReal});
    // Under the German format the reals are entered with a decimal comma.
    db.SetValueFormat(TasValueFormat(German));
    ASSERT_EQ(db.StoreResult({S("1"), S("0,25")}, Stats(L({"ClosedNetProfit"}), 5.0)), TasStoreOutcome::Stored);
    ASSERT_EQ(db.StoreResult({S("2"), S("1,5")}, Stats(L({"ClosedNetProfit"}), 50.0)), TasStoreOutcome::Stored);
    ASSERT_EQ(db.StoreResult({S("3"), S("-2,75")}, Stats(L({"ClosedNetProfit"}), 7.5)), TasStoreOutcome::Stored);
    EXPECT_EQ(db.LastResultId(), 3);

    QString error;
    std::unique_ptr<TasResultCursor> cursor =
        db.OpenQuery(S("Select cb.* From OpResult cb Order By ClosedNetProfit DESC"), &error);
    ASSERT_TRUE(cursor) << error.toStdString();
    // ColumnIndex matches names without regard to case, so "id" finds ID.
    const int id = cursor->ColumnIndex(S("id"));
    const int op2 = cursor->ColumnIndex(S("Op_2"));
    const int profit = cursor->ColumnIndex(S("ClosedNetProfit"));
    QStringList walked;
    while (cursor->Next()) {
        bool ok = false;
        walked << QString::number(cursor->Int64(id, &ok)) + S(":") + cursor->Text(op2) + S(":")
                + cursor->Text(profit);
        EXPECT_TRUE(ok);
    }
    // Ordered by profit 50, 7.5 and 5, the cursor returns IDs 2, 3 and 1, with the texts in German
    // display form.
    EXPECT_EQ(walked, L({"2:1,5:50", "3:-2,75:7,5", "1:0,25:5"}));
    EXPECT_FALSE(cursor->Next()) << "a finished walk does not start over";

    // Closing the table closes the cursors it made.
    cursor = db.OpenQuery(S("Select ID From OpResult"), &error);
    ASSERT_TRUE(cursor);
    // Closing the results closes every cursor made from them; afterwards no new query opens and
    // LastResultId is 0.
    db.CloseResults();
    EXPECT_TRUE(cursor->IsClosed());
    EXPECT_FALSE(cursor->Next());
    EXPECT_FALSE(db.OpenQuery(S("Select ID From OpResult"), &error));
    EXPECT_EQ(db.LastResultId(), 0);
}

TEST_F(ResultsFixture, StoresAreVisibleToOthersOnlyAfterCommit)
{
    ASSERT_EQ(db.StoreResult({S("1"), S("1")}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    ASSERT_TRUE(db.CommitPending());
    ASSERT_EQ(db.StoreResult({S("2"), S("1")}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    bool found = false;
    qint64 id = 0;
    ASSERT_TRUE(db.FindCase({S("2"), S("1")}, found, id));
    EXPECT_TRUE(found) << "the writing connection sees its own batch";
    // Stored rows sit in a pending batch that only the writing connection sees; FileRowCount,
    // reading the file separately, sees them only after CommitPending.
    EXPECT_EQ(FileRowCount(working), 1);
    ASSERT_TRUE(db.CommitPending());
    EXPECT_EQ(FileRowCount(working), 2);
}

TEST_F(ResultsFixture, RestructureRemovesMarkedColumnsAndKeepsRows)
{
    // Walk-forward with A, B and C gives Op_1, nine in-sample columns, nine _W columns and ID: 20
    // in all.
    UseSetup({otInteger}, true);
    for (int i = 1; i <= 3; ++i) {
        const QVector<TasStatRecord> statistics = Stats(L({"A", "B", "C"}), i * 10.0);
        ASSERT_EQ(db.StoreResult({QString::number(i)}, statistics, &statistics), TasStoreOutcome::Stored);
    }
    ASSERT_TRUE(db.SaveResults());
    ASSERT_TRUE(db.OpenResults(true, false));
    const QVector<TasStatRecord> late = Stats(L({"A", "B", "C"}), 40.0);
    // The case stored after the save must survive the restructure as well.
    ASSERT_EQ(db.StoreResult({S("4")}, late, &late), TasStoreOutcome::Stored) << "stored after the save";
    // Every column indexed, as queries would have made them: a column
    // cannot go while an index refers to it.
    ASSERT_TRUE(db.EnsureAllColumnIndexes());

    TasStatVisibility& grid = db.StatVisibility();
    ASSERT_EQ(grid.RowCount(), 6);
    // Grid rows run A, B, C, A_W, B_W, C_W, so rows 1 and 5 mark B and C_W.
    grid.SetCell(1, TasStatVisibility::ColDelete, S("T")); // B
    grid.SetCell(5, TasStatVisibility::ColDelete, S("T")); // C_W
    const int changes = statisticsChanged;
    RecordingView view;
    db.AddObserver(&view);

    answer = false;
    // Answering no to the question, or restructuring while optimizing, changes nothing and leaves
    // all 20 columns.
    EXPECT_FALSE(db.Restructure(false));
    EXPECT_EQ(questions, L({"Restructure database is very time consuming. Continue?"}));
    EXPECT_FALSE(db.Restructure(true));
    EXPECT_EQ(messages, L({"Cannot restructure database while optimizing"}));
    EXPECT_EQ(db.Schema().ColumnCount(), 20);

    answer = true;
    // Removing B's three columns and C_W's three leaves 14 columns. All four rows keep their
    // values, such as C_S of row 1 at 10 + 2 + 0.5 = 12.5.
    ASSERT_TRUE(db.Restructure(false));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Schema().ColumnNames(), L({"Op_1", "A", "A_L", "A_S", "C", "C_L", "C_S", "A_W", "A_WL", "A_WS",
                                             "B_W", "B_WL", "B_WS", "ID"}));
    QStringList rows;
    for (int r = 0; r < grid.RowCount(); ++r)
        rows << grid.Cell(r, TasStatVisibility::ColStatistics);
    EXPECT_EQ(rows, L({"A", "C", "A_W", "B_W"}));
    EXPECT_EQ(statisticsChanged, changes + 1);
    EXPECT_EQ(view.calls, L({"Close", "Suspend", "Reopen", "Resume"}));
    EXPECT_EQ(Rows(S("Select ID, A, C_S, B_WL From OpResult Order By ID")),
              (QVector<QStringList>{{S("1"), S("10"), S("12.5"), S("11.25")},
                                    {S("2"), S("20"), S("22.5"), S("21.25")},
                                    {S("3"), S("30"), S("32.5"), S("31.25")},
                                    {S("4"), S("40"), S("42.5"), S("41.25")}}));
    // The key and one index for each column left but Op_1 (which leads the
    // key) and ID.
    EXPECT_EQ(FileColumn(working, "SELECT count(*) FROM pragma_index_list('OpResult')"), L({"13"}));
    const QVector<TasStatRecord> next = Stats(L({"A", "B", "C"}), 50.0);
    EXPECT_EQ(db.StoreResult({S("5")}, next, &next), TasStoreOutcome::Stored);

    // Nothing marked: nothing happens.
    EXPECT_FALSE(db.Restructure(false));
    EXPECT_EQ(db.Schema().ColumnCount(), 14);
}

TEST_F(ResultsFixture, RestructureOfAMissingColumnKeepsTableAndRows)
{
    // The default setup with A and B gives Op_1, Op_2, six statistic columns and ID: 9 columns.
    ASSERT_EQ(db.StoreResult({S("1"), S("1")}, Stats(L({"A", "B"}))), TasStoreOutcome::Stored);
    TasStatVisibility& grid = db.StatVisibility();
    grid.SetCell(0, TasStatVisibility::ColDelete, S("T"));
    grid.AppendRow(TasStatVisibility::DefaultRow(S("Gone")));
    grid.SetCell(2, TasStatVisibility::ColDelete, S("T"));
    // Row 2 marks "Gone", which has no column, so the restructure fails with one message and
    // leaves grid, table and row unchanged.
    EXPECT_FALSE(db.Restructure(false));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Schema().ColumnCount(), 9);
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(ResultsFixture, RestructureWithClosedTableOnlyRemovesRows)
{
    // With no table open, removing a marked statistic only drops its grid row and asks nothing.
    db.StatVisibility().Fill(L({"A", "B"}), false);
    db.StatVisibility().SetCell(0, TasStatVisibility::ColDelete, S("T"));
    EXPECT_TRUE(db.Restructure(false));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(db.StatVisibility().Cell(0, TasStatVisibility::ColStatistics), S("B"));
    EXPECT_EQ(db.StatVisibility().RowCount(), 1);
}

// The index of a column is made when a query first needs it (a view sorted
// or filtered by it, a ranking), never while cases are stored; its rows and
// their order are the same before and after.
TEST_F(ResultsFixture, ColumnIndexesAreMadeWhenAQueryFirstNeedsThem)
{
    QStringList progress;
    TasResultsCallbacks callbacks;
    callbacks.Log = [this](const QString& line) { logs << line; };
    callbacks.IndexProgress = [&progress](const QString& text, int permille) {
        progress << text + S(" ") + QString::number(permille);
    };
    db.SetCallbacks(callbacks);
    // Because 37 and 41 share no factor, (i * 37) % 41 gives each i from 1 to 40 a different value
    // from 1 to 40, so the sort below has no ties.
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(db.StoreResult({QString::number(i), S("0.5")}, Stats(L({"NetProfit", "Trades"}), (i * 37) % 41)),
                  TasStoreOutcome::Stored);
    const char* indexes = "SELECT name FROM pragma_index_list('OpResult') ORDER BY 1";
    EXPECT_EQ(FileColumn(working, indexes), L({"OpKey"})) << "storing makes no column index";
    EXPECT_EQ(db.ColumnIndexesMade(), 0);
    EXPECT_FALSE(db.HasColumnIndex(db.Schema().IndexOf(S("NetProfit"))));
    // Op_1 counts as indexed because it leads the key.
    EXPECT_TRUE(db.HasColumnIndex(db.Schema().IndexOf(S("Op_1")))) << "Op_1 leads the key";

    // What a query names where an index serves it.
    auto needed = [this](const char* sql) {
        QStringList names;
        // ColumnsNeededBy names columns used by Order By, Where, an aggregate, Distinct or Group
        // By. Plain selected columns, quoted strings and ID are not counted, and names match
        // without regard to case.
        for (int column : db.ColumnsNeededBy(S(sql)))
            names << db.Schema().Column(column).Name;
        return names;
    };
    EXPECT_EQ(needed("Select cb.* FROM OpResult cb"), QStringList());
    EXPECT_EQ(needed("Select Top 10 cb.* From OpResult cb Order By NetProfit DESC"), L({"NetProfit"}));
    EXPECT_EQ(needed("Select ID, Trades_L From OpResult Where \"Trades\" > 3 Order By ID"), L({"Trades"}));
    EXPECT_EQ(needed("Select Max(netprofit_S), Trades From OpResult"), L({"NetProfit_S"}));
    EXPECT_EQ(needed("Select Distinct Op_2 From OpResult"), L({"Op_2"}));
    EXPECT_EQ(needed("Select cb.* From OpResult cb Where ID = 7"), QStringList());
    EXPECT_EQ(needed("Select 'NetProfit', [Trades_S] From OpResult Group By [Trades_S]"), L({"Trades_S"}));

    // Unsorted, the table's own order: no index.
    const QVector<QStringList> all = Rows(S("Select ID, NetProfit From OpResult"));
    EXPECT_EQ(all.size(), 40);
    EXPECT_EQ(FileColumn(working, indexes), L({"OpKey"}));
    EXPECT_TRUE(progress.isEmpty());

    // The first sort by a column makes its index, told as progress.
    const QVector<QStringList> sorted =
        Rows(S("Select Top 5 cb.ID, cb.NetProfit From OpResult cb Order By NetProfit DESC, ID"));
    // The index name carries the column's 1-based position: NetProfit is third, giving FIndex3,
    // and Trades_L is seventh, giving FIndex7.
    EXPECT_EQ(FileColumn(working, indexes), L({"FIndex3", "OpKey"}));
    EXPECT_EQ(db.ColumnIndexesMade(), 1);
    ASSERT_GE(progress.size(), 2);
    // Progress names the column and the row count, and runs in thousandths from 0 to 1000.
    EXPECT_EQ(progress.first(), S("Indexing column NetProfit of 40 rows 0"));
    EXPECT_EQ(progress.last(), S("Indexing column NetProfit of 40 rows 1000"));
    // The same rows as a sort without any index.
    QVector<QStringList> expected = all;
    // The reference order sorts NetProfit descending and then ID ascending, without any index.
    std::sort(expected.begin(), expected.end(), [](const QStringList& a, const QStringList& b) {
        return a[1].toDouble() != b[1].toDouble() ? a[1].toDouble() > b[1].toDouble() : a[0].toInt() < b[0].toInt();
    });
    EXPECT_EQ(sorted, expected.mid(0, 5));

    // Asked again, nothing more is made; stored rows go into the index.
    progress.clear();
    // Case 41 with base 1000 tops the order through the existing index, and no progress is
    // reported.
    ASSERT_EQ(db.StoreResult({S("41"), S("0.5")}, Stats(L({"NetProfit", "Trades"}), 1000.0)), TasStoreOutcome::Stored);
    EXPECT_EQ(Rows(S("Select Top 1 ID From OpResult Order By NetProfit DESC")), (QVector<QStringList>{{S("41")}}));
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(db.ColumnIndexesMade(), 1);

    // A filter on another column makes its index too; so does reopening
    // find the indexes already made.
    EXPECT_EQ(Rows(S("Select count(*) From OpResult Where Trades_L > 20")).value(0).value(0).toInt(),
              FileColumn(working, "SELECT count(*) FROM OpResult WHERE Trades_L > 20").value(0).toInt());
    EXPECT_EQ(FileColumn(working, indexes), L({"FIndex3", "FIndex7", "OpKey"}));
    db.CloseResults();
    TasResultsDatabase reopened;
    Configure(reopened);
    reopened.SetSetup(db.Setup());
    // A reopened database finds the indexes already in the file: NetProfit and Trades_L, but not
    // Trades.
    ASSERT_TRUE(reopened.OpenResults(true, false));
    EXPECT_TRUE(reopened.HasColumnIndex(reopened.Schema().IndexOf(S("NetProfit"))));
    EXPECT_TRUE(reopened.HasColumnIndex(reopened.Schema().IndexOf(S("Trades_L"))));
    EXPECT_FALSE(reopened.HasColumnIndex(reopened.Schema().IndexOf(S("Trades"))));
    EXPECT_TRUE(logs.isEmpty()) << logs.join(S("\n")).toStdString();
}

// A table opened for reading only (beside a program that writes it) gets
// no index: its queries give the same rows without one.
TEST_F(ResultsFixture, AReadOnlyTableQueriesWithoutMakingIndexes)
{
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(db.StoreResult({QString::number(i), S("0.5")}, Stats(L({"NetProfit"}), 10 - i)),
                  TasStoreOutcome::Stored);
    db.CloseResults();
    TasResultsDatabase reader;
    Configure(reader);
    reader.SetSetup(db.Setup());
    ASSERT_TRUE(reader.OpenResultsReadOnly(working));
    QStringList columns;
    QVector<QStringList> rows;
    ASSERT_TRUE(reader.Query(S("Select ID From OpResult Order By NetProfit"), columns, rows));
    EXPECT_EQ(rows, (QVector<QStringList>{{S("5")}, {S("4")}, {S("3")}, {S("2")}, {S("1")}}));
    EXPECT_EQ(reader.ColumnIndexesMade(), 0);
    reader.CloseResults();
    // The read-only reader made no index, so the file still has only the key.
    EXPECT_EQ(FileColumn(working, "SELECT name FROM pragma_index_list('OpResult')"), L({"OpKey"}));
}

// A table of the earlier scheme, with an index on every column, opens,
// takes rows and answers queries as before, and nothing is made for it.
TEST_F(ResultsFixture, ATableOfTheEarlierSchemeWithEveryIndexStillWorks)
{
    QDir().mkpath(QFileInfo(working).absolutePath());
    {
        sqlite3* raw = nullptr;
        // The file is written directly through sqlite3. The closing checkpoint moves the WAL
        // content into the database file before it is closed.
        ASSERT_EQ(sqlite3_open_v2(working.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
        // As the earlier program made it: the key, then FIndex<m> for every
        // column but ID.
        const char* earlier = R"(PRAGMA page_size=4096; PRAGMA journal_mode=WAL;
            CREATE TABLE "OpResult" ("Op_1" INTEGER NOT NULL, "Op_2" REAL NOT NULL, "NetProfit" REAL,
              "NetProfit_L" REAL, "NetProfit_S" REAL, "ID" INTEGER PRIMARY KEY NOT NULL);
            CREATE UNIQUE INDEX "OpKey" ON "OpResult" ("Op_1", "Op_2");
            CREATE INDEX "FIndex1" ON "OpResult" ("Op_1");
            CREATE INDEX "FIndex2" ON "OpResult" ("Op_2");
            CREATE INDEX "FIndex3" ON "OpResult" ("NetProfit");
            CREATE INDEX "FIndex4" ON "OpResult" ("NetProfit_L");
            CREATE INDEX "FIndex5" ON "OpResult" ("NetProfit_S");
            INSERT INTO OpResult VALUES (1, 0.5, 30, 30.25, 30.5, 1), (2, 0.5, 10, 10.25, 10.5, 2);
            PRAGMA wal_checkpoint(TRUNCATE);)";
        ASSERT_EQ(sqlite3_exec(raw, earlier, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    // Every column is found indexed already, so no index is made, and after closing the file still
    // has the key and its five column indexes.
    ASSERT_TRUE(db.OpenResults(true, false));
    for (int i = 0; i < db.Schema().ColumnCount(); ++i)
        EXPECT_TRUE(db.HasColumnIndex(i)) << i;
    ASSERT_EQ(db.StoreResult({S("3"), S("0.5")}, Stats(L({"NetProfit"}), 20.0)), TasStoreOutcome::Stored);
    EXPECT_EQ(Rows(S("Select ID, NetProfit From OpResult Order By NetProfit DESC")),
              (QVector<QStringList>{{S("1"), S("30")}, {S("3"), S("20")}, {S("2"), S("10")}}));
    bool found = false;
    qint64 id = 0;
    EXPECT_TRUE(db.FindCase({S("2"), S("0.5")}, found, id));
    EXPECT_TRUE(found);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(db.ColumnIndexesMade(), 0);
    db.CloseResults();
    EXPECT_EQ(FileColumn(working, "SELECT count(*) FROM pragma_index_list('OpResult')"), L({"6"}));
    EXPECT_TRUE(logs.isEmpty()) << logs.join(S("\n")).toStdString();
}

// Whoever is told the progress of an index may query meanwhile (a window
// repainting its grid): the query runs without making an index of its own.
TEST_F(ResultsFixture, AQueryWhileAnIndexIsMadeRunsWithoutMakingAnother)
{
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(db.StoreResult({QString::number(i), S("0.5")}, Stats(L({"NetProfit", "Trades"}), i)),
                  TasStoreOutcome::Stored);
    QVector<QStringList> inside;
    TasResultsCallbacks callbacks;
    callbacks.Log = [this](const QString& line) { logs << line; };
    // At 0 thousandths, while the NetProfit index is being made, this query runs. Trades_S above 5
    // holds for i from 4 to 10, which is 7 rows, and the query makes no Trades_S index of its own.
    callbacks.IndexProgress = [&](const QString&, int permille) {
        if (permille == 0) {
            QStringList columns;
            EXPECT_TRUE(db.Query(S("Select count(*) From OpResult Where Trades_S > 5"), columns, inside));
        }
    };
    db.SetCallbacks(callbacks);
    EXPECT_EQ(Rows(S("Select Top 1 ID From OpResult Order By NetProfit DESC")), (QVector<QStringList>{{S("10")}}));
    EXPECT_EQ(inside, (QVector<QStringList>{{S("7")}}));
    EXPECT_EQ(db.ColumnIndexesMade(), 1);
    EXPECT_TRUE(db.HasColumnIndex(db.Schema().IndexOf(S("NetProfit"))));
    EXPECT_FALSE(db.HasColumnIndex(db.Schema().IndexOf(S("Trades_S"))));
    EXPECT_TRUE(logs.isEmpty()) << logs.join(S("\n")).toStdString();
}

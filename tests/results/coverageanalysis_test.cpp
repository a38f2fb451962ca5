/*
 * Checks TasCoverageAnalysis, which takes each rule of an optimization setup and measures how many
 * of the values it takes appear in the matching column of stored results. Text then formats each
 * measure as a percentage with counts. ResultsFixture supplies db, and each test stores rows,
 * commits them and compares the texts against expected ones. A switched-off rule, or one with no
 * results column, gives an empty text, and a rule with too many values gives N/A. With nothing
 * stored, Analyze fails and fills in the error.
 */
#include "tests/results/resultsfixture.h"

#include "results/coverageanalysis.h"

namespace {

// An enabled-by-default rule of the given kind that goes by range from first to last in steps of
// inc.
TOptimizationSetupItem rule(int kind, const char* first, const char* last, const char* inc, bool on = true)
{
    TOptimizationSetupItem r;
    r.Enable = on;
    r.OpType = kind;
    r.OpBy = obRange;
    r.OpStart = S(first);
    r.OpLast = S(last);
    r.OpInc = S(inc);
    return r;
}

class Coverage : public ResultsFixture {
protected:
    QStringList Texts(const QVector<TOptimizationSetupItem>& rules)
    {
        QVector<TasCoverageAnalysis::Coverage> coverage;
        QString error;
        // With the C locale, shares print with a dot, as in "66.7 %".
        EXPECT_TRUE(TasCoverageAnalysis::Analyze(db, rules, TasValueFormat(QLocale::c()), coverage, &error))
            << error.toStdString();
        QStringList texts;
        for (const TasCoverageAnalysis::Coverage& c : coverage)
            texts << TasCoverageAnalysis::Text(c, QLocale::c());
        return texts;
    }
};

TEST_F(Coverage, ShareOfEachRulesValuesThatTheResultsHold)
{
    // Rule 1 takes 1 ... 4, rule 2 takes 0.5, 1.5, 2.5. A recorded value
    // outside the rule (9) counts for nothing; one recorded twice once.
    for (const QStringList& values : {L({"1", "0.5"}), L({"2", "0.5"}), L({"2", "1.5"}), L({"9", "0.5"})})
        ASSERT_EQ(db.StoreResult(values, Stats(L({"NetProfit"}))), TasStoreOutcome::Stored);
    // The stored rows are committed before Analyze reads the results.
    db.CommitPending();

    struct Case {
        const char* name;
        QVector<TOptimizationSetupItem> rules;
        QStringList expected;
    };
    // The results have two value columns, so a third rule gets an empty text. A rule from 1 to
    // 2000000 has too many values to list and gives N/A, while the rules beside it are still
    // measured.
    const Case cases[] = {
        {"integers and reals",
         {rule(otInteger, "1", "4", "1"), rule(otReal, "@0.5", "@2.5", "@1")},
         {"50.0 % (2 of 4)", "66.7 % (2 of 3)"}},
        {"every value present",
         {rule(otInteger, "1", "2", "1"), rule(otReal, "@0.5", "@1.5", "@1")},
         {"100.0 % (2 of 2)", "100.0 % (2 of 2)"}},
        {"none present", {rule(otInteger, "20", "29", "1"), rule(otReal, "@7", "@8", "@1")},
         {"0.0 % (0 of 10)", "0.0 % (0 of 2)"}},
        {"a switched-off rule is not measured",
         {rule(otInteger, "1", "4", "1", false), rule(otReal, "@0.5", "@2.5", "@1")},
         {"", "66.7 % (2 of 3)"}},
        {"a rule the results have no column for",
         {rule(otInteger, "1", "4", "1"), rule(otReal, "@0.5", "@2.5", "@1"), rule(otInteger, "1", "3", "1")},
         {"50.0 % (2 of 4)", "66.7 % (2 of 3)", ""}},
        {"too many values to list",
         {rule(otInteger, "1", "2000000", "1"), rule(otReal, "@0.5", "@2.5", "@1")},
         {"N/A", "66.7 % (2 of 3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts(c.rules), c.expected);
    }
}

TEST_F(Coverage, WithoutResultsTheAnalysisSaysSo)
{
    QVector<TasCoverageAnalysis::Coverage> coverage;
    QString error;
    // Nothing was stored, so Analyze returns false with a non-empty error.
    EXPECT_FALSE(TasCoverageAnalysis::Analyze(db, {rule(otInteger, "1", "4", "1")}, TasValueFormat(QLocale::c()),
                                              coverage, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

/*
 * Tests TasRuleCheck on single rules and TasSetupCheck on whole setups. Rules start from
 * pmtest::ParameterRange, and the helpers turn them into list, fixed or "System" rules. Each table
 * case gives the expected message and failed field, an empty message meaning the check passes. The
 * cases cover storage and display forms, values of the wrong kind, range order, step size,
 * composite list entries, a decimal comma and the sizes a chosen strategy needs.
 */
#include "engine/rulecheck.h"
#include "engine/setupcheck.h"
#include "tests/support/rules.h"

#include <gtest/gtest.h>

namespace {

// The shared range-rule builder, taking kind, first, last and step.
constexpr auto rangeRule = pmtest::ParameterRange;

TOptimizationSetupItem listRule(int kind, const QStringList& entries)
{
    // Starts from an empty range rule and switches only the method and the entries.
    TOptimizationSetupItem rule = rangeRule(kind, "", "", "");
    rule.OpBy = obList;
    rule.OpList = entries;
    return rule;
}

TOptimizationSetupItem fixedRule(int kind, const char* value)
{
    TOptimizationSetupItem rule = rangeRule(kind, "", "", "");
    rule.OpBy = obFixed;
    rule.Fixed = QLatin1String(value);
    return rule;
}

// A real range with Property "System"; going by the expected messages, ID "3" is checked as an
// order size and "0" as initial capital.
TOptimizationSetupItem systemRule(const char* propertyId, const char* first, const char* last, const char* inc)
{
    TOptimizationSetupItem rule = rangeRule(otReal, first, last, inc);
    rule.Property = QStringLiteral("System");
    rule.PropertyId = QLatin1String(propertyId);
    return rule;
}

} // namespace

TEST(RuleCheck, EveryValueReadsInItsKindAndTheRangeHolds)
{
    const TasRuleCheck check{TasValueFormat(QLocale::c())};
    // Worked cases: 1 + 20 = 21 is above 10, so the step is reported on Inc; 10 to 10 with step 20
    // passes as a single value; a falling range is reported on First. A read failure starts with
    // the label and a colon ("R: ..."), a range failure with the label and a space. An empty fixed
    // value passes.
    const struct {
        const char* name;
        TOptimizationSetupItem rule;
        const char* message; // empty: passes
        TasRuleCheck::Field failed;
    } cases[] = {
        {"integer range", rangeRule(otInteger, "5", "60", "5"), "", {}},
        {"real range in storage form", rangeRule(otReal, "@0.5", "@2.5", "@0.5"), "", {}},
        {"real range in display form", rangeRule(otReal, "0.5", "2.5", "0.5"), "", {}},
        {"single value range", rangeRule(otReal, "10", "10", "20"), "", {}},
        {"date range with a whole-day step", rangeRule(otDate, "@D20070315", "@D20070415", "7"), "", {}},
        {"text range has no step", rangeRule(otString, "a", "z", ""), "", {}},
        {"text first of a real", rangeRule(otReal, "xyz", "10", "1"), "R: First \"xyz\" is not a number",
         TasRuleCheck::Field::First},
        {"text last of an integer", rangeRule(otInteger, "1", "abc", "1"),
         "R: Last \"abc\" is not a whole number", TasRuleCheck::Field::Last},
        {"real step of a date", rangeRule(otDate, "@D20070315", "@D20070415", "1.5"),
         "R: Inc \"1.5\" is not a whole number", TasRuleCheck::Field::Inc},
        {"empty step", rangeRule(otInteger, "1", "10", ""), "R: Inc needs a value", TasRuleCheck::Field::Inc},
        {"step beyond the range", rangeRule(otInteger, "1", "10", "20"),
         "R Sum of Minimum Value and StepSize greater than Maximum Value", TasRuleCheck::Field::Inc},
        {"falling range", rangeRule(otReal, "@60", "@5", "@5"), "R Minimum Value greater than Maximum Value",
         TasRuleCheck::Field::First},
        {"zero step", rangeRule(otReal, "@1", "@5", "@0"), "R Step Size Value less than or equal to 0",
         TasRuleCheck::Field::Inc},
        {"order size of zero", systemRule("3", "@0", "@10", "@1"), "Order Size Value less than 0",
         TasRuleCheck::Field::First},
        {"negative capital top", systemRule("0", "@0", "@-1", "@1"), "Initial Capital Maximum Value less than 0",
         TasRuleCheck::Field::Last},
        {"list of reals", listRule(otReal, {"@1.5", "2"}), "", {}},
        {"list with a text", listRule(otReal, {"@1.5", "drop"}), "R: List \"drop\" is not a number",
         TasRuleCheck::Field::ListEntry},
        {"list of texts", listRule(otString, {"SPX", "NDX"}), "", {}},
        {"composite entry", listRule(otString, {"NONE", "**FLATRATE,1,1,1,@25,@10,@5"}),
         "Commission Flat Rate Minimum Value greater than Maximum Value", TasRuleCheck::Field::ListEntry},
        {"composite entry cut short", listRule(otString, {"**FLATRATE,1,1"}),
         "R: the list entry \"**FLATRATE,1,1\" is not a complete setting", TasRuleCheck::Field::ListEntry},
        {"fixed integer", fixedRule(otInteger, "7"), "", {}},
        {"fixed real as text", fixedRule(otReal, "seven"), "R: Fixed \"seven\" is not a number",
         TasRuleCheck::Field::Fixed},
        {"fixed read from a project has no value", fixedRule(otReal, ""), "", {}},
        {"bad time", fixedRule(otTime, "25:99:00"), "R: Fixed \"25:99:00\" is not a time", TasRuleCheck::Field::Fixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The label "R" is given for both name arguments and starts the messages.
        const TasRuleCheck::Result r = check.Check(c.rule, QStringLiteral("R"), QStringLiteral("R"));
        // An empty expected message means the case must pass.
        EXPECT_EQ(r.Passed, *c.message == 0);
        EXPECT_EQ(r.Message.toStdString(), c.message);
        // The field is compared only on failure; passing cases leave it default.
        if (!r.Passed) {
            EXPECT_EQ(r.Failed, c.failed);
        }
    }
}

TEST(RuleCheck, DisplayFormFollowsTheLocale)
{
    const TasRuleCheck german{TasValueFormat(QLocale(QLocale::German, QLocale::Germany))};
    // In a German locale the display form takes a comma while the "@" storage form keeps its
    // point; trailing text makes a value fail to read.
    EXPECT_TRUE(german.Reads(QStringLiteral("2,5"), otReal, TasRuleCheck::Field::First));
    EXPECT_TRUE(german.Reads(QStringLiteral("@2.5"), otReal, TasRuleCheck::Field::First));
    EXPECT_FALSE(german.Reads(QStringLiteral("2,5x"), otReal, TasRuleCheck::Field::First));
    EXPECT_TRUE(german.Reads(QString(), otInteger, TasRuleCheck::Field::MinInc)) << "MinInc may stay empty";
    EXPECT_TRUE(german.Check(rangeRule(otReal, "0,5", "2,5", "0,5"), QStringLiteral("R"), QStringLiteral("R")).Passed);
}

TEST(SetupCheck, ValuesThatShapeTheCasesOfTheChosenStrategy)
{
    const TasValueFormat format{QLocale::c()};
    // The default setup passes even under smart search; sizes of a strategy not chosen are
    // ignored. Rule problems are prefixed "Rule n", and a falling range 12 to 10 with step -1 is
    // reported as giving zero combinations. Disabled rules are not checked at all.
    const struct {
        const char* name;
        int strategy;
        std::function<void(TOptimizationSetupObject&)> change;
        const char* message;
    } cases[] = {
        {"defaults of every strategy", stSmartSearch, [](TOptimizationSetupObject&) {}, ""},
        {"Monte Carlo samples 0", stMonteCarlo, [](auto& s) { s.MCSize = 0; },
         "Monte Carlo \"Samples\" must be at least 1 (it is 0)"},
        {"samples of another strategy", stBruteForce, [](auto& s) { s.MCSize = 0; s.HybridSize = -3; }, ""},
        {"Hybrid samples negative", stHybrid, [](auto& s) { s.HybridSize = -3; },
         "Hybrid \"Samples\" must be at least 1 (it is -3)"},
        {"coverage 0", stSmartSearch, [](auto& s) { s.SmartCoverage = 0; },
         "Smart Search \"Coverage\" must be above 0 and at most 100 % (it is 0)"},
        {"coverage above all", stSmartSearch, [](auto& s) { s.SmartCoverage = 150; },
         "Smart Search \"Coverage\" must be above 0 and at most 100 % (it is 150)"},
        {"depth 0", stSmartSearch, [](auto& s) { s.SmartDepth = 0; },
         "Smart Search \"Depth\" must be at least 1 (it is 0)"},
        {"neighbour 0", stSmartSearch, [](auto& s) { s.SmartNeighbour = 0; },
         "Smart Search \"Neighbour\" must be at least 1 (it is 0)"},
        {"picks 0", stSmartSearch, [](auto& s) { s.SmartPicks = 0; },
         "Smart Search \"Picks\" must be at least 1 (it is 0)"},
        {"enabled rule with a text value", stBruteForce,
         [](auto& s) { s.AddItem(rangeRule(otInteger, "1", "10", "1")); s.AddItem(rangeRule(otReal, "xyz", "10", "1")); },
         "Rule 2 (I1_P0_): First \"xyz\" is not a number"},
        {"falling range yields nothing", stBruteForce,
         [](auto& s) { s.AddItem(rangeRule(otInteger, "12", "10", "-1")); }, "Rule 1 has zero combination."},
        {"step beyond the range", stBruteForce, [](auto& s) { s.AddItem(rangeRule(otInteger, "1", "10", "20")); },
         "Rule 1 (I1_P0_) Sum of Minimum Value and StepSize greater than Maximum Value"},
        {"disabled rule is not checked", stBruteForce,
         [](auto& s) {
             TOptimizationSetupItem off = rangeRule(otReal, "xyz", "10", "1");
             off.Enable = false;
             s.AddItem(off);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh default setup per case, so only the case's change differs.
        TOptimizationSetupObject setup;
        setup.Strategy = c.strategy;
        c.change(setup);
        // An empty text means no problem was found.
        EXPECT_EQ(TasSetupCheck::Problem(setup, format).toStdString(), c.message);
    }
}

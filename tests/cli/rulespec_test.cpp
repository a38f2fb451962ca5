/*
 * Tests TasRuleSpec::Parse, which reads one rule text of the form TARGET=VALUES[;OPTION...] into a
 * TOptimizationSetupItem. The accepting table checks every field Parse fills: the item and
 * property a target names, whether the values form a range, a list or a fixed value, the value
 * type, and the stored text of reals. The refusing tables pin exact messages, among them range
 * checks that reuse the rule editors' messages. The last two tests show which composite groups
 * those checks skip.
 */
#include "cli/rulespec.h"
#include "engine/valueforms.h"

#include <gtest/gtest.h>

namespace {

// One expected outcome per row: every field is compared with the item Parse fills, and an empty
// text means the field must stay empty.
struct ValidRule {
    const char* name;
    const char* text;
    int itemType;
    const char* property;
    const char* propertyId;
    int opType;
    int opBy;
    const char* start;
    const char* last;
    const char* inc;
    QStringList list;
    const char* fixed;
    bool enabled;
};

} // namespace

TEST(RuleSpec, ReadsTargetsFormsAndOptions)
{
    // Reals are stored with a leading @ and keep the full binary value, so 1.1 comes back as
    // @1.1000000000000001 while 2.5 stays @2.5. The target can decide the type: initcap reads as
    // real although 1000..2000/500 has no decimals. A range without /step gets step 1. "list:7"
    // forces a one-entry list, whereas the bare 500 in the days row reads as a fixed value.
    const ValidRule rows[] = {
        {"integer range", "param:1:0=5..60/5", itIndicator, "Parameter", "0", otInteger, obRange, "5", "60", "5", {},
         "", true},
        {"step left out", "param:2:3=1..4", itIndicator, "Parameter", "3", otInteger, obRange, "1", "4", "1", {}, "",
         true},
        {"single value range", "param:1:0=5..5/1", itIndicator, "Parameter", "0", otInteger, obRange, "5", "5", "1",
         {}, "", true},
        {"negative parameter range", "param:1:0=-10..-2/2", itIndicator, "Parameter", "0", otInteger, obRange, "-10",
         "-2", "2", {}, "", true},
        {"real range in storage form", "system:1:initcap=1000..2000/500", itIndicator, "System", "0", otReal, obRange,
         "@1000", "@2000", "@500", {}, "", true},
        {"real step", "param:1:0=0.5..1.5/0.25", itIndicator, "Parameter", "0", otReal, obRange, "@0.5", "@1.5",
         "@0.25", {}, "", true},
        {"integer list", "param:1:1=10|20|40", itIndicator, "Parameter", "1", otInteger, obList, "", "", "",
         {"10", "20", "40"}, "", true},
        {"real list", "param:1:1=1.1|2.5", itIndicator, "Parameter", "1", otReal, obList, "", "", "",
         {"@1.1000000000000001", "@2.5"}, "", true},
        {"symbol list", "data:1:symbol=SPX|NDX", itData, "Symbol", "0", otString, obList, "", "", "", {"SPX", "NDX"},
         "", true},
        {"composite entry", "system:1:comm=NONE|**FLATRATE,1,1,1,@10,@25,@5", itIndicator, "System", "2", otString,
         obList, "", "", "", {"NONE", "**FLATRATE,1,1,1,@10,@25,@5"}, "", true},
        {"fixed value, disabled", "days=500;off", itSetting, "", "0", otInteger, obFixed, "", "", "", {}, "500",
         false},
        {"forced list form", "param:1:0=list:7", itIndicator, "Parameter", "0", otInteger, obList, "", "", "", {"7"},
         "", true},
    };
    for (const ValidRule& row : rows) {
        SCOPED_TRACE(row.name);
        TOptimizationSetupItem rule;
        QString error;
        // ASSERT_TRUE returns from the whole test, so a row that fails to parse stops every later
        // row; the field checks after it use EXPECT and go on.
        ASSERT_TRUE(TasRuleSpec::Parse(QString::fromUtf8(row.text), rule, &error)) << error.toStdString();
        EXPECT_EQ(rule.ItemType, row.itemType);
        EXPECT_EQ(rule.Property, QString::fromUtf8(row.property));
        EXPECT_EQ(rule.PropertyId, QString::fromUtf8(row.propertyId));
        EXPECT_EQ(rule.OpType, row.opType);
        EXPECT_EQ(rule.OpBy, row.opBy);
        EXPECT_EQ(rule.OpStart, QString::fromUtf8(row.start));
        EXPECT_EQ(rule.OpLast, QString::fromUtf8(row.last));
        EXPECT_EQ(rule.OpInc, QString::fromUtf8(row.inc));
        EXPECT_EQ(rule.OpList, row.list);
        EXPECT_EQ(rule.Fixed, QString::fromUtf8(row.fixed));
        EXPECT_EQ(rule.Enable, row.enabled);
    }
}

TEST(RuleSpec, RefusesWhatIsNoRuleWithItsMessage)
{
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    // The range rows follow plain arithmetic: 60..5/5 has its minimum above its maximum, and
    // 1..10/20 fails because 1 + 20 = 21 exceeds 10. The composite rows check the groups after
    // "**": @25..@10 in FLATRATE is a falling range.
    const Row rows[] = {
        {"no equals sign", "param:1:0", "a rule is TARGET=VALUES[;OPTION...]"},
        {"unknown target", "colour=5", "unknown rule target \"colour\""},
        {"parameter without number", "param:x:0=5", "param needs an indicator and a parameter number"},
        {"unknown system setting", "system:1:leverage=5", "unknown system setting \"leverage\""},
        {"custom entry too large", "custom:11=5", "custom needs an entry number from 0 to 10"},
        {"no values", "param:1:0=", "a rule needs values"},
        {"unknown option", "param:1:0=5;loud", "unknown rule option \"loud\""},
        {"unknown type", "param:1:0=5;type=complex", "unknown value type \"complex\""},
        {"text range", "param:1:0=a..z", "a range of texts needs its list: use a list instead"},
        {"range that does not read", "param:1:0=5..x;type=integer", "the range 5..x does not read as integer values"},
        // The range check of the rule editors, with its messages.
        {"step of zero", "param:1:0=5..60/0", "param:1:0 Step Size Value less than or equal to 0"},
        {"negative step", "param:1:0=5..60/-5", "param:1:0 Step Size Value less than or equal to 0"},
        {"falling range", "param:1:0=60..5/5", "param:1:0 Minimum Value greater than Maximum Value"},
        {"step beyond the range", "param:1:0=1..10/20", "param:1:0 Sum of Minimum Value and StepSize greater than "
                                                        "Maximum Value"},
        {"negative capital", "system:1:initcap=-1..100/10", "Initial Capital Value less than 0"},
        {"order size of zero", "system:1:ordersize=0..10/1", "Order Size Value less than 0"},
        {"days to load below one", "days=10..0/5", "Days To Load Maximum Value less than 0"},
        {"composite group checked", "system:1:comm=NONE|**FLATRATE,1,1,1,@25,@10,@5",
         "Commission Flat Rate Minimum Value greater than Maximum Value"},
        {"bar type above zero", "data:0:bartype=list:**BarTypeDaily,1,1,0,0,3,1|**BarTypeWeekly,1,1,0,1,4,1",
         "Daily Bars Value less than 0"},
        {"second group of a superposition",
         "data:0:superpos=None|**PointFigure,1,4,1,@0.5,@1,@0.5,0,5,3,1,0,1,1,1,1,@0.1,@0,@0",
         "Point and Figure Reversal Minimum Value greater than Maximum Value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TOptimizationSetupItem rule;
        QString error;
        // A refused rule must also leave its reason in error; the text is compared as a whole,
        // including the target prefix such as "param:1:0".
        EXPECT_FALSE(TasRuleSpec::Parse(QString::fromUtf8(row.text), rule, &error));
        EXPECT_EQ(error.toStdString(), row.message);
    }
}

TEST(RuleSpec, GroupsTheEditorsDoNotCheckPass)
{
    // OK in the system settings editor leaves the Bid and Ask limited-worst
    // ranges alone, and a break group is no range.
    for (const char* text : {"system:1:fillmech=EXACT|**BIDWORST,1,1,0,5,1,1",
                             "data:0:superpos=None|**PriceRange,1,2,1,@0.5,@2,@0.5,0,1,0,1"}) {
        SCOPED_TRACE(text);
        TOptimizationSetupItem rule;
        QString error;
        // Both texts hold a group that looks like a range, yet Parse must accept them, so these
        // group types are left out of the range check.
        EXPECT_TRUE(TasRuleSpec::Parse(QString::fromLatin1(text), rule, &error)) << error.toStdString();
    }
}

TEST(RuleSpec, SwitchedOffCompositeGroupsAreNotChecked)
{
    // The editors keep a type the user switched off with its settings.
    TOptimizationSetupItem rule;
    QString error;
    // This is the refused FLATRATE group of the table above with its first number turned from 1 to
    // 0, which alone makes the falling @25..@10 pass.
    EXPECT_TRUE(TasRuleSpec::Parse(QStringLiteral("system:1:comm=NONE|**FLATRATE,0,1,1,@25,@10,@5"), rule, &error))
        << error.toStdString();
}

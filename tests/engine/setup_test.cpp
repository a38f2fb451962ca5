/*
 * Checks how setup rules map to signatures and host properties, how SetupNames turns names into
 * codes, when two setups are compatible, and how a whole TOptimizationSetupObject survives writing
 * to and reading from a key-value list. The rule helper sets only the identifying fields, so every
 * other field keeps its default. The round trip goes through the list's text, as a saved file
 * does, and compares the result with the written object. A last test feeds malformed and oversized
 * keys to see which defaults and bounds reading applies.
 */
#include "engine/optimizationsetupobject.h"
#include "engine/valueforms.h"

#include <gtest/gtest.h>

namespace {

// Sets only type, id, property and property id, the fields that decide signature and host
// property.
TOptimizationSetupItem rule(int type, const char* id, const char* property, const char* propertyId)
{
    TOptimizationSetupItem item;
    item.ItemType = type;
    item.ItemId = QLatin1String(id);
    item.Property = QLatin1String(property);
    item.PropertyId = QLatin1String(propertyId);
    return item;
}

} // namespace

TEST(Setup, SignaturesAndHostProperties)
{
    // Traced from the cases: property names match regardless of case and surrounding spaces. A
    // property other than System is read as a parameter. An indicator id that is not a number
    // reads as 0 for the host name but gives the signature Unknown, as a negative or too large
    // property id does. A data id that is not a number still signs as D0, but a negative one gives
    // Unknown. For data rules the host index is the item id, not the property id. An unknown item
    // type has an empty host name.
    const struct {
        TOptimizationSetupItem item;
        const char* signature;
        const char* hostName;
        int hostIndex;
    } cases[] = {
        {rule(itIndicator, "2", "Parameter", "0"), "I2_P0_", "IndicatorParam2", 0},
        {rule(itIndicator, "2", "System", "0"), "I2_InitCap", "IndicatorSystem2", 0},
        {rule(itIndicator, "2", "system", "6"), "I2_CloseEOD", "IndicatorSystem2", 6},
        {rule(itIndicator, "2", "System", "7"), "Unknown", "IndicatorSystem2", 7},
        {rule(itIndicator, "x", "Parameter", "1"), "Unknown", "IndicatorParam0", 1},
        {rule(itIndicator, "1", "Parameter", "-1"), "Unknown", "IndicatorParam1", -1},
        {rule(itIndicator, "1", "Other", "3"), "I1_P3_", "IndicatorParam1", 3},
        {rule(itData, "1", "BarType", "0"), "D1_BarType", "BarType", 1},
        {rule(itData, "x", "SuperPosition", "0"), "D0_SuperPosition", "SuperPos", 0},
        {rule(itData, "0", " symbol ", "0"), "D0_Symbol", "Symbol", 0},
        {rule(itData, "-1", "Symbol", "0"), "Unknown", "Symbol", -1},
        {rule(itSetting, "0", "", "0"), "SDaysToLoad", "DaysToLoad", 0},
        {rule(itSetting, "1", "PredefineTimeFrame", "0"), "STimeFrame_Predefined", "PredefinedTimeFrame", 0},
        {rule(itSetting, "1", "Customized", "3"), "STimeFrame_Customized", "CustomizedTimeFrame", 3},
        {rule(itSetting, "2", "", "0"), "Unknown", "DaysToLoad", 0},
        {rule(7, "0", "", "0"), "Unknown", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.item.Signature(), QLatin1String(c.signature)) << c.signature;
        EXPECT_EQ(c.item.HostPropertyName(), QLatin1String(c.hostName)) << c.signature;
        EXPECT_EQ(c.item.HostPropertyIndex(), c.hostIndex) << c.signature;
    }
}

TEST(Setup, NamesToCodes)
{
    // Names are trimmed and matched regardless of case. An unknown item type gives -1, an unknown
    // op type falls back to otString, an unknown op-by falls back to obFixed, and an unknown
    // property gives 0.
    EXPECT_EQ(SetupNames::ItemTypeCode(QStringLiteral(" data ")), itData);
    EXPECT_EQ(SetupNames::ItemTypeCode(QStringLiteral("Chart")), -1);
    EXPECT_EQ(SetupNames::OpTypeCode(QStringLiteral("DATETIME")), otDateTime);
    EXPECT_EQ(SetupNames::OpTypeCode(QStringLiteral("Money")), otString);
    EXPECT_EQ(SetupNames::OpByCode(QStringLiteral("list")), obList);
    EXPECT_EQ(SetupNames::OpByCode(QStringLiteral("Step")), obFixed);
    EXPECT_EQ(SetupNames::PropertyCode(itData, QStringLiteral("Colour")), 0);
}

TEST(Setup, Compatibility)
{
    // Compatibility follows the signatures, not the ids: two different unparseable ids both sign
    // as Unknown and match. A setup with an extra item does not match, nor do equal counts with
    // different data properties.
    TOptimizationSetupObject a, b;
    a.AddItem(rule(itIndicator, "x", "Parameter", "0"));
    b.AddItem(rule(itIndicator, "y", "Parameter", "0"));
    EXPECT_TRUE(a.IsCompatibleWith(b)); // both "Unknown"
    a.AddItem(rule(itData, "0", "Symbol", "0"));
    EXPECT_FALSE(a.IsCompatibleWith(b));
    b.AddItem(rule(itData, "0", "BarType", "0"));
    EXPECT_FALSE(a.IsCompatibleWith(b));
}

TEST(Setup, RoundTripUnderPrefix)
{
    // Covers each kind of field: a 64-bit MCSize beyond the 32-bit range, reals, a date-time with
    // half a day, a composite list entry, and texts holding \n, \r\n and \r.
    TOptimizationSetupObject setup;
    setup.Chart = QStringLiteral("SPX MA Cross");
    setup.System = QStringLiteral("[1] MA Cross");
    setup.WalkForward = 2;
    setup.WFWFStart = DateTime::FromDate(QDate(2012, 3, 15)) + 0.5;
    setup.Strategy = stSmartSearch;
    setup.MCSize = 5000000000LL;
    setup.SmartCoverage = 2.5;
    setup.SmartStrategy = QStringLiteral("best.sql");
    setup.ClearToStart = false;
    setup.TickPreciseStyle = 3;
    setup.TickPreciseFromDate = 41000;
    setup.TimeRangeMode = 1;
    setup.TimeRangeFrom = 40000;
    setup.TimeRangeTo = 40100;
    setup.TimeRangeLead = 9;
    TOptimizationSetupItem fast = rule(itIndicator, "1", "Parameter", "0");
    fast.Enable = true;
    fast.Alias = QStringLiteral("SysFast");
    fast.OpStart = QStringLiteral("5");
    fast.OpLast = QStringLiteral("50");
    fast.OpInc = QStringLiteral("5");
    setup.AddItem(fast);
    TOptimizationSetupItem commission = rule(itIndicator, "1", "System", "2");
    commission.OpType = otString;
    commission.OpBy = obList;
    commission.Hybrid = false;
    commission.OpList = {QStringLiteral("NONE"), QStringLiteral("**FLATRATE,1,1,1,@10,@25,@5")};
    setup.AddItem(commission);
    TOptimizationSetupItem fixed = rule(itData, "0", "Symbol", "0");
    fixed.OpType = otString;
    fixed.OpBy = obFixed;
    fixed.Fixed = QStringLiteral("SPX");
    setup.AddItem(fixed);
    // Texts with line breaks: a formula and an alias typed over two lines.
    TOptimizationSetupItem formula = rule(itIndicator, "2", "Parameter", "1");
    formula.OpType = otFormula;
    formula.OpBy = obList;
    formula.Alias = QStringLiteral("Entry\nrule");
    formula.OpList = {QStringLiteral("Close > Open\r\nAnd Volume > 0"), QStringLiteral("Close < Open")};
    formula.Fixed = QStringLiteral("High\rLow");
    setup.AddItem(formula);

    TasKeyValueList list;
    setup.WriteKeys(list, QStringLiteral("P_"));
    // Keys carry the prefix; reals are written with "@", date-times as "@M" text, and each list
    // entry gets its own numbered line key.
    EXPECT_EQ(list.Name(0), QStringLiteral("P_Chart"));
    EXPECT_EQ(list.Get(QStringLiteral("P_SmartCoverage")), QStringLiteral("@2.5"));
    EXPECT_EQ(list.Get(QStringLiteral("P_WFWFStart")), QStringLiteral("@M20120315120000"));
    EXPECT_EQ(list.Get(QStringLiteral("P_Item_1_OpList_Line_1")), QStringLiteral("**FLATRATE,1,1,1,@10,@25,@5"));

    // Read back from the text a file holds.
    TasKeyValueList file;
    // Reading from the list's text, not from the list itself, checks that line breaks inside
    // values survive.
    file.SetText(list.Text());
    TOptimizationSetupObject back;
    back.ReadKeys(file, QStringLiteral("P_"));
    EXPECT_EQ(back, setup);
}

TEST(Setup, ReadingTakesDefaults)
{
    TasKeyValueList list;
    // Unparseable or empty values fall back to defaults; "yes" does not read as true, and "x"
    // gives op type 0.
    list.SetText(QStringLiteral("WFWFLastN=abc\nMCSize=\nSmartCoverage=five\nItemCount=1\nItem_0_Hybrid=yes\n"
                                "Item_0_OpType=x\n"));
    TOptimizationSetupObject setup;
    setup.ReadKeys(list, QString());
    EXPECT_EQ(setup.WFWFLastN, 100);
    EXPECT_EQ(setup.MCSize, 100);
    EXPECT_EQ(setup.SmartCoverage, 5.0);
    EXPECT_FALSE(setup.ClearToStart); // a missing bool reads false
    EXPECT_EQ(setup.TickPreciseFromDate, int(DateTime::Today()));
    ASSERT_EQ(setup.ItemCount(), 1);
    EXPECT_FALSE(setup.Item(0)->Hybrid);
    EXPECT_EQ(setup.Item(0)->OpType, 0);
    // An index past the items gives nullptr.
    EXPECT_EQ(setup.Item(1), nullptr);

    TasKeyValueList huge;
    // The item count read is bounded, at most 100000 here, however large the stored count.
    huge.SetText(QStringLiteral("ItemCount=2000000000\n"));
    TOptimizationSetupObject bounded;
    bounded.ReadKeys(huge, QString());
    EXPECT_LE(bounded.ItemCount(), 100000);
}

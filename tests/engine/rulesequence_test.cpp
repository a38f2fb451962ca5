/*
 * Checks TasRuleSequence, the ordered values a setup rule produces, and TasOpMetaRule and
 * TasOpMetaItem, the composite "**" entries a list may hold. Most tests read one sequence three
 * ways and require them to agree: walking from FirstValue through NextValue, indexing ValueAt
 * below ValueCount, and looking values up with IndexOf. Expected values are the texts as formatted
 * with the C locale held in C; only the German case shows a decimal comma.
 */
#include "engine/rulesequence.h"

#include <gtest/gtest.h>

namespace {

// Every sequence here formats with the C locale, so reals read 0.3 and not 0,3.
const TasValueFormat C{QLocale::c()};

// Builds an enabled range rule. The list matters only to string ranges, whose start, last and step
// move along list positions instead of numbers.
TOptimizationSetupItem range(int kind, const char* start, const char* last, const char* inc,
                             QStringList list = {})
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.OpType = kind;
    rule.OpBy = obRange;
    rule.OpStart = QLatin1String(start);
    rule.OpLast = QLatin1String(last);
    rule.OpInc = QLatin1String(inc);
    rule.OpList = list;
    return rule;
}

// Builds an enabled list rule whose values are its entries, expanded where an entry is composite.
TOptimizationSetupItem listRule(int kind, QStringList entries)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.OpType = kind;
    rule.OpBy = obList;
    rule.OpList = entries;
    return rule;
}

// Every value by walking: first, then next values.
QStringList walk(const TasRuleSequence& seq, int limit = 1000)
{
    QStringList values;
    QString v = seq.FirstValue();
    // An empty text marks the end of the walk. The limit turns a walk that never ends into a
    // failed comparison instead of a hung test.
    while (!v.isEmpty() && values.size() < limit) {
        values.append(v);
        v = seq.NextValue(v);
    }
    return values;
}

// Reads the same values by index, so the tests can compare them with the walk.
QStringList byIndex(const TasRuleSequence& seq)
{
    QStringList values;
    for (qint64 k = 0; k < seq.ValueCount(); ++k)
        values.append(seq.ValueAt(k));
    return values;
}

QStringList split(const char* text)
{
    // Skipping empty parts makes an empty expectation "" an empty list.
    return QString::fromLatin1(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace

TEST(RuleSequence, RangesWalkCountAndIndexAgree)
{
    // Traced: int 0..10 step 3 gives 0,3,6,9, since 12 passes 10. A string start missing from the
    // list begins at the first entry, and an empty last runs to the list's end. In a,b,A,c from a
    // by 1 the walk reads a, b, A; A stands at position 0, so the next step would give b again and
    // the walk stops before c. In a,b,A,c,d from b by 2, position 3 gives c and position 5 lies
    // past the end.
    const struct {
        const char* name;
        TOptimizationSetupItem rule;
        qint64 count;
        const char* values; // by walking
    } cases[] = {
        {"int 0..10 step 3", range(otInteger, "0", "10", "3"), 4, "0|3|6|9"},
        {"int 0..9 step 3", range(otInteger, "0", "9", "3"), 4, "0|3|6|9"},
        {"int 5..5", range(otInteger, "5", "5", "1"), 1, "5"},
        {"real 0..1 step 0.3", range(otReal, "@0", "@1", "@0.3"), 4, "0|0.3|0.6|0.9"},
        {"real 0..0.3 step 0.1", range(otReal, "@0", "@0.3", "@0.1"), 4, "0|0.1|0.2|0.3"},
        {"date step 3", range(otDate, "@D20070101", "@D20070110", "3"), 4,
         "1 Jan 2007|4 Jan 2007|7 Jan 2007|10 Jan 2007"},
        {"time step 30", range(otTime, "@T093000", "@T103000", "30"), 3, "09:30:00|10:00:00|10:30:00"},
        {"string b..d step 2", range(otString, "b", "d", "2", {"a", "b", "c", "d"}), 2, "b|d"},
        {"string empty last", range(otString, "c", "", "1", {"a", "b", "c", "d"}), 2, "c|d"},
        {"string start not in list", range(otString, "x", "b", "1", {"a", "b", "c"}), 2, "a|b"},
        // An entry that repeats a text in another case keeps its position:
        // steps count every entry, and a text's position is its first one.
        {"string repeated entries", range(otString, "a", "", "1", {"a", "b", "A", "c"}), 3, "a|b|A"},
        {"string step over a repeated entry", range(otString, "b", "d", "2", {"a", "b", "A", "c", "d"}), 2, "b|c"},
        // "A" stands at the position of "a": stepping on from it would come
        // back to "A" for ever, so the walk ends there.
        {"string walk turning back", range(otString, "a", "", "2", {"a", "b", "A", "c"}), 2, "a|A"},
        {"string repeating its text", range(otString, "a", "", "2", {"a", "x", "a", "y"}), 1, "a"},
        {"color 1..9 step 4", range(otColor, "1", "9", "4"), 3, "1|5|9"},
    };
    // For every case the count, the walk, the indexed values and IndexOf must all agree.
    for (const auto& c : cases) {
        const TasRuleSequence seq(c.rule, C);
        EXPECT_EQ(seq.ValueCount(), c.count) << c.name;
        EXPECT_EQ(walk(seq), split(c.values)) << c.name;
        EXPECT_EQ(byIndex(seq), split(c.values)) << c.name;
        const QStringList values = split(c.values);
        // IndexOf gives the index within the sequence, not the list position: in a,b,A it returns
        // 2 for A, although A's list position counts as 0.
        for (qsizetype k = 0; k < values.size(); ++k)
            EXPECT_EQ(seq.IndexOf(values[k]), k) << c.name;
        // One past the last index yields an empty text, as it does for a sequence with no values
        // at all.
        EXPECT_EQ(seq.ValueAt(c.count), QString()) << c.name;
    }
}

TEST(RuleSequence, UnusualRanges)
{
    // A start above the last gives no values, even with a negative step.
    const TasRuleSequence falling(range(otInteger, "10", "0", "-2"), C);
    EXPECT_EQ(falling.ValueCount(), 0);

    // A zero step counts a single value.
    const TasRuleSequence zeroStep(range(otReal, "@1", "@5", "@0"), C);
    EXPECT_EQ(zeroStep.ValueCount(), 1);
    EXPECT_EQ(zeroStep.NextValue(QStringLiteral("1")), QStringLiteral("2"));

    // An unparseable real start is kept as its own text and becomes the only value.
    const TasRuleSequence notANumber(range(otReal, "abc", "@5", "@1"), C);
    EXPECT_EQ(notANumber.ValueCount(), 1);
    EXPECT_EQ(notANumber.ValueAt(0), QStringLiteral("abc"));

    // Stepping from 0.2 reaches 0.3 although 0.2 + 0.1 exceeds it slightly.
    const TasRuleSequence tolerance(range(otReal, "@0", "@0.3", "@0.1"), C);
    EXPECT_EQ(tolerance.NextValue(QStringLiteral("0.2")), QStringLiteral("0.3"));

    // A step too small to change the text ends the sequence instead of
    // repeating the value for ever.
    const TasRuleSequence tiny(range(otReal, "@1", "@2", "@1e-300"), C);
    EXPECT_EQ(tiny.NextValue(QStringLiteral("1")), QString());

    // A disabled rule is empty to every query. Passing true as the third constructor argument
    // counts its values anyway: 0..10 step 1 gives 11.
    TOptimizationSetupItem disabled = range(otInteger, "0", "10", "1");
    disabled.Enable = false;
    const TasRuleSequence off(disabled, C);
    EXPECT_EQ(off.ValueCount(), 0);
    EXPECT_EQ(off.FirstValue(), QString());
    EXPECT_EQ(off.IndexOf(QStringLiteral("1")), -1);
    EXPECT_EQ(TasRuleSequence(disabled, C, true).ValueCount(), 11);

    // An empty text is never found in a sequence, even one with values.
    EXPECT_EQ(TasRuleSequence(range(otInteger, "0", "10", "3"), C).IndexOf(QString()), -1);
}

TEST(RuleSequence, FixedRule)
{
    // The fixed text is formatted like any real, so "@2.5" reads 2.5. NextValue ends after that
    // value but returns it from any other text, so a walk from a foreign value comes back into the
    // sequence.
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.OpBy = obFixed;
    rule.OpType = otReal;
    rule.Fixed = QStringLiteral("@2.5");
    const TasRuleSequence seq(rule, C);
    EXPECT_EQ(seq.ValueCount(), 1);
    EXPECT_EQ(seq.FirstValue(), QStringLiteral("2.5"));
    EXPECT_EQ(seq.NextValue(QStringLiteral("2.5")), QString());
    EXPECT_EQ(seq.NextValue(QStringLiteral("7")), QStringLiteral("2.5"));
}

TEST(RuleSequence, CompositeWorkedExample)
{
    // After the name come an active flag and a group count; each group gives a kind, start, last
    // and step. Here the groups are 1..2 step 1 and 10..20 step 10, and the last group changes
    // fastest. Each produced value writes the name, the group count and one kind-value pair per
    // group, giving four values.
    TasOpMetaRule entry;
    ASSERT_TRUE(entry.Parse(QStringLiteral("**X,1,2,0,1,2,1,0,10,20,10")));
    EXPECT_EQ(entry.ValueCount(C), 4);
    QStringList values{entry.FirstValue()};
    QString next;
    // NextValue returns false after the last combination, which ends the loop.
    while (entry.NextValue(values.last(), C, next))
        values.append(next);
    EXPECT_EQ(values, (QStringList{QStringLiteral("**X,2,0,1,0,10"), QStringLiteral("**X,2,0,1,0,20"),
                                   QStringLiteral("**X,2,0,2,0,10"), QStringLiteral("**X,2,0,2,0,20")}));
    EXPECT_EQ(entry.LastValue(), QStringLiteral("**X,2,0,2,0,20"));
}

TEST(RuleSequence, CompositeParsing)
{
    // Each of the groups a rule announces needs four non-empty tokens after the name, flag and
    // count; a group with too few tokens, or an empty token, makes parsing fail.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"**X,1,2,0,1,2,1,0,10,20,10", true},
        {"**X,1,2,0,1,2,1,0,10,20,10,", true},  // the last token may be followed by a comma
        {"**BarTypeTick,1,1,0,5,1000,5", true},
        {"**X,0,0", true},
        {"**X,1,2,0,1,2,1,0,10,20", false},      // a group short
        {"**X,1,1,0,,2,1", false},               // empty token
        {"**X,1,-1", false},
        {"**X,1,1,-1,1,2,1", false},             // kinds are at least 0
        {"X,1,1,0,1,2,1", false},
        {"**X", false},
    };
    for (const auto& c : cases) {
        TasOpMetaRule entry;
        EXPECT_EQ(entry.Parse(QLatin1String(c.text)), c.ok) << c.text;
    }
    // An item holds a count and then that many kind-value pairs: "**X,2,0,1" has one pair for a
    // count of two and fails, while a kind of -1 parses here, unlike in a rule. Text gives back
    // the parsed form unchanged.
    TasOpMetaItem item;
    EXPECT_TRUE(item.Parse(QStringLiteral("**BarTypeMin,1,0,5")));
    EXPECT_EQ(item.Text(), QStringLiteral("**BarTypeMin,1,0,5"));
    EXPECT_TRUE(item.Parse(QStringLiteral("**X,1,-1,a")));
    EXPECT_FALSE(item.Parse(QStringLiteral("**X,0")));
    EXPECT_FALSE(item.Parse(QStringLiteral("**X,2,0,1")));
}

TEST(RuleSequence, ListWithCompositeEntries)
{
    // A composite entry expands in place, so 7, four combinations and 9 make six values, and
    // IndexOf counts the expanded values, putting 9 at index 5.
    const QString composite = QStringLiteral("**X,1,2,0,1,2,1,0,10,20,10");
    const TasRuleSequence seq(listRule(otString, {QStringLiteral("7"), composite, QStringLiteral("9")}), C);
    EXPECT_EQ(seq.ValueCount(), 6);
    const QStringList values = walk(seq);
    EXPECT_EQ(values, (QStringList{QStringLiteral("7"), QStringLiteral("**X,2,0,1,0,10"),
                                   QStringLiteral("**X,2,0,1,0,20"), QStringLiteral("**X,2,0,2,0,10"),
                                   QStringLiteral("**X,2,0,2,0,20"), QStringLiteral("9")}));
    EXPECT_EQ(byIndex(seq), values);
    // From an entry's last combination NextValue passes on to the next list entry.
    EXPECT_EQ(seq.NextValue(QStringLiteral("**X,2,0,2,0,20")), QStringLiteral("9"));
    EXPECT_EQ(seq.IndexOf(QStringLiteral("9")), 5);

    // An inactive entry contributes nothing; the walk goes past it.
    const TasRuleSequence off(
        listRule(otString, {QStringLiteral("7"), QStringLiteral("**X,0,1,0,1,2,1"), QStringLiteral("9")}), C);
    EXPECT_EQ(off.ValueCount(), 2);
    EXPECT_EQ(off.NextValue(QStringLiteral("7")), QStringLiteral("9"));

    // A group whose last value is never reached still hands over to the next
    // entry once its combinations are used up.
    const TasRuleSequence unreached(
        listRule(otString, {QStringLiteral("**P,1,1,1,@0.1,@0,@0"), QStringLiteral("**Q,1,1,0,1,2,1")}), C);
    // P's only group starts at 0.1, above its last of 0, with a step of 0, so it yields one
    // combination before Q's two values.
    EXPECT_EQ(unreached.ValueCount(), 3);
    EXPECT_EQ(walk(unreached), (QStringList{QStringLiteral("**P,1,1,@0.1"), QStringLiteral("**Q,1,0,1"),
                                            QStringLiteral("**Q,1,0,2")}));
}

TEST(RuleSequence, ListOfRealsAndRepeatedEntries)
{
    // List reals are shown in the format's locale; the same entries read 1,5 under German.
    const TasRuleSequence reals(listRule(otReal, {QStringLiteral("@1.5"), QStringLiteral("@2")}), C);
    EXPECT_EQ(walk(reals), (QStringList{QStringLiteral("1.5"), QStringLiteral("2")}));
    const TasRuleSequence german(listRule(otReal, {QStringLiteral("@1.5"), QStringLiteral("@2")}),
                                 TasValueFormat(QLocale(QLocale::German)));
    EXPECT_EQ(walk(german), (QStringList{QStringLiteral("1,5"), QStringLiteral("2")}));

    // Reals equal within the tolerance are one value, whatever their text.
    const TasRuleSequence equalReals(listRule(otReal, {QStringLiteral("@2"), QStringLiteral("@3"),
                                                       QStringLiteral("@2.000000000001"), QStringLiteral("@4")}),
                                     C);
    // 2.000000000001 merges into 2, leaving three values in the order of their first entries.
    EXPECT_EQ(equalReals.ValueCount(), 3);
    EXPECT_EQ(walk(equalReals), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));

    // A repeated entry would send the walk back to its first copy for ever.
    const TasRuleSequence repeated(
        listRule(otInteger, {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("7")}), C);
    // The second 7 is dropped, so the walk ends after 8 with two values.
    EXPECT_EQ(repeated.ValueCount(), 2);
    EXPECT_EQ(walk(repeated), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
}

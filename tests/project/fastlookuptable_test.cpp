/*
 * Tests TasFastLookupTable, which maps case-insensitive keys to qint32 values in a fixed number of
 * buckets, each holding a sorted list. The tests pin KeyHash and BucketOf to fixed values, check
 * that Add keeps the first value, that Find accepts both QString and byte keys and separates keys
 * whose hash collides, and check CompareKeys' folded order.
 */
#include "project/fastlookuptable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A view of the text without its terminator, for the byte overloads of KeyHash, BucketOf, Find and
// CompareKeys.
QByteArrayView bytes(const char* text)
{
    return QByteArrayView(text, qsizetype(std::strlen(text)));
}

} // namespace

// Values worked out by hand from the mixing steps, so that a change of the
// arithmetic (shift widths, the parity rule, the NOT) shows here.
TEST(FastLookupTable, KeyHashMatchesWorkedValues)
{
    // bucket2017 is BucketOf in a table of 2017 buckets, the loader's smallest size.
    struct Case {
        const char* key;
        quint32 hash;
        int bucket2017;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"a", 0xFFFFFF9Eu, 1803},
        {"ab", 0xFFFCF7FFu, 910},
        {"Line_1", 0x4C484E7Cu, 430},
        {"Cell_12_3", 0x5488065Cu, 1577},
        {"WindowWidth", 0xA0DEA24Cu, 1550},
    };
    const TasFastLookupTable table(2017);
    for (const Case& c : cases) {
        EXPECT_EQ(TasFastLookupTable::KeyHash(bytes(c.key)), c.hash) << c.key;
        EXPECT_EQ(table.BucketOf(bytes(c.key)), c.bucket2017) << c.key;
    }
}

// The hash folds case and treats every byte that is not an ASCII letter or digit alike, non-ASCII
// included, so keys that differ only in such bytes collide. "___" hashes to 0.
TEST(FastLookupTable, KeyHashIgnoresCaseAndWhichSymbolStandsWhere)
{
    const auto hash = [](const char* key) { return TasFastLookupTable::KeyHash(bytes(key)); };
    EXPECT_EQ(hash("Line_1"), hash("LINE_1"));
    EXPECT_EQ(hash("Line_1"), hash("line-1"));
    EXPECT_EQ(hash("a.b"), hash("a\xC3" "b")) << "a non-ASCII byte is skipped like any symbol";
    EXPECT_EQ(hash("x_y"), hash("x\x01y"));
    // A symbol only counts by its place: removing it shifts the parity of
    // the bytes before it.
    EXPECT_NE(hash("x_y"), hash("xy"));
    EXPECT_EQ(hash("___"), 0u);
}

TEST(FastLookupTable, FirstValueStaysAndIsHandedBack)
{
    // Add returns the value that ends up stored: the existing one for a duplicate key, the new one
    // otherwise.
    TasFastLookupTable table(7);
    EXPECT_EQ(table.Add(QStringView(u"Line_1"), 10), 10);
    EXPECT_EQ(table.Add(QStringView(u"LINE_1"), 20), 10);
    EXPECT_EQ(table.Add(QStringView(u"Line_2"), 30), 30);
    EXPECT_EQ(table.EntryCount(), 2);

    qint32 value = -1;
    EXPECT_TRUE(table.Find(QStringView(u"line_1"), value));
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(table.Find(bytes("LINE_2"), value));
    EXPECT_EQ(value, 30);
    value = -1;
    EXPECT_FALSE(table.Find(QStringView(u"Line_3"), value));
    // "Line-1" has the same hash as "Line_1", so only the full key comparison keeps it from
    // matching. value stays untouched on a miss.
    EXPECT_FALSE(table.Find(QStringView(u"Line-1"), value)) << "same bucket, different key";
    EXPECT_EQ(value, -1);

    // After Clear a key can be added again with a new value.
    table.Clear();
    EXPECT_EQ(table.EntryCount(), 0);
    EXPECT_FALSE(table.Find(QStringView(u"Line_1"), value));
    EXPECT_EQ(table.Add(QStringView(u"Line_1"), 40), 40);
}

TEST(FastLookupTable, ManyKeysInFewBucketsStayFindable)
{
    // Three buckets force long sorted lists with inserts at every position.
    TasFastLookupTable table(3);
    std::vector<int> order(3000);
    for (int i = 0; i < 3000; ++i)
        order[size_t(i)] = (i * 7919) % 3000;
    for (const int i : order)
        table.Add(QString(QStringLiteral("Key_") + QString::number(i)), i);
    ASSERT_EQ(table.EntryCount(), 3000);
    for (int i = 0; i < 3000; ++i) {
        qint32 value = -1;
        ASSERT_TRUE(table.Find(QString(QStringLiteral("KEY_") + QString::number(i)), value)) << i;
        EXPECT_EQ(value, i);
    }
}

TEST(FastLookupTable, NonAsciiKeysCompareWithoutCase)
{
    // One bucket puts all three keys in one sorted list, so Find depends on the folded order
    // alone.
    TasFastLookupTable table(1);
    table.Add(QStringView(u"Größe"), 1);
    table.Add(QStringView(u"a"), 2);
    table.Add(QStringView(u"Z"), 3);
    qint32 value = 0;
    // Non-ASCII letters fold too: "Ö" matches "ö".
    EXPECT_TRUE(table.Find(QStringView(u"grÖße"), value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(table.Find(QStringView(u"A"), value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(table.Find(QStringView(u"z"), value));
    EXPECT_EQ(value, 3);
}

TEST(FastLookupTable, KeyOrderIsCaseInsensitive)
{
    EXPECT_EQ(TasFastLookupTable::CompareKeys(bytes("ABC"), bytes("abc")), 0);
    EXPECT_LT(TasFastLookupTable::CompareKeys(bytes("abc"), bytes("ABD")), 0);
    // A proper prefix sorts before the longer key.
    EXPECT_LT(TasFastLookupTable::CompareKeys(bytes("ab"), bytes("ABC")), 0);
    EXPECT_GT(TasFastLookupTable::CompareKeys(bytes("b"), bytes("A_")), 0);
    // "_" lies between the upper- and lower-case letters in ASCII; folding
    // puts it before every letter.
    EXPECT_LT(TasFastLookupTable::CompareKeys(bytes("A_"), bytes("AB")), 0);
}

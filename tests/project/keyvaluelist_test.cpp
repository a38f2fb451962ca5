/*
 * Checks TasKeyValueList, a list of Name=Value lines, and the KeyValue helpers that read list
 * blocks and multi-line values out of one. SetValue, SetMultiLine and SetText fill the list, Lines
 * and Text show it, Get looks a name up, and SaveToFile with LoadFromFile carry it through a file.
 * The tests expect names to match without regard to case and a file to end every line with CR LF.
 * They also expect every line, even a blank one or one with no name, to survive a round trip
 * through SetText and Text.
 */
#include "project/keyvaluelist.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(KeyValueList, SetReplacesInPlaceAndEmptyRemoves)
{
    TasKeyValueList list;
    list.SetValue(QStringLiteral("a"), QStringLiteral("1"));
    list.SetValue(QStringLiteral("b"), QStringLiteral("2"));
    // "A" matches the existing "a", so that line is replaced where it stands and takes the new
    // spelling. The expected order is A=3 then b=2, not b=2 then A=3.
    list.SetValue(QStringLiteral("A"), QStringLiteral("3"));
    EXPECT_EQ(list.Lines(), (QStringList{QStringLiteral("A=3"), QStringLiteral("b=2")}));
    // An empty value removes the whole line, and Get then gives a null string, the same as for a
    // name that was never set.
    list.SetValue(QStringLiteral("a"), QString());
    EXPECT_EQ(list.Lines(), QStringList{QStringLiteral("b=2")});
    EXPECT_EQ(list.Get(QStringLiteral("a")), QString());
}

TEST(KeyValueList, ValueKeepsLaterEqualsSigns)
{
    TasKeyValueList list;
    // Only the first "=" splits name from value. The trailing "z" has no "=" and names nothing,
    // and LINE_1 is found although the text spells it Line_1.
    list.SetText(QStringLiteral("a=b=c\nLine_1=x\r\nz"));
    EXPECT_EQ(list.Get(QStringLiteral("a")), QStringLiteral("b=c"));
    EXPECT_EQ(list.Get(QStringLiteral("LINE_1")), QStringLiteral("x"));
}

TEST(KeyValueList, FileRoundTripUsesCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    TasKeyValueList list;
    list.SetValue(QStringLiteral("UDP_PORT"), QStringLiteral("9234"));
    list.SetValue(QStringLiteral("TCP_PORT"), QStringLiteral("9123"));
    ASSERT_TRUE(list.SaveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("UDP_PORT=9234\r\nTCP_PORT=9123\r\n"));
    TasKeyValueList back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.Lines(), list.Lines());
}

TEST(KeyValueList, ListBlockWithMissingLinesAndBadCount)
{
    TasKeyValueList list;
    list.SetText(QStringLiteral("P_LineCount=3\nP_Line_0=first\nP_Line_2=third\nQ_LineCount=x\n"));
    EXPECT_EQ(KeyValue::LoadListBlock(list, QStringLiteral("P_")),
              (QStringList{QStringLiteral("first"), QString(), QStringLiteral("third")}));
    EXPECT_TRUE(KeyValue::LoadListBlock(list, QStringLiteral("Q_")).isEmpty());
}

TEST(KeyValueList, SetTextKeepsEveryLineAndReadsEveryLineEnd)
{
    TasKeyValueList list;
    // "\r", "\n" and "\r\n" each end exactly one line, so the blank line after c=3 stays as one
    // empty entry. Lines with no name or an empty name stay too, and x and X both stay, with
    // Get("x") giving the first.
    list.SetText(QStringLiteral("a=1\rb=2\nc=3\r\n\r\nno name\nx=first\nX=second\n=abc\nlast=9"));
    EXPECT_EQ(list.Lines(), (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("c=3"), QString(),
                                         QStringLiteral("no name"), QStringLiteral("x=first"),
                                         QStringLiteral("X=second"), QStringLiteral("=abc"), QStringLiteral("last=9")}));
    EXPECT_EQ(list.Get(QStringLiteral("x")), QStringLiteral("first"));
    EXPECT_EQ(list.Get(QStringLiteral("last")), QStringLiteral("9"));
    // Written back line for line.
    TasKeyValueList again;
    again.SetText(list.Text());
    EXPECT_EQ(again.Lines(), list.Lines());
}

TEST(KeyValueList, MultiLineValuesReadBackWhole)
{
    const struct {
        const char* name;
        const char* value;
    } rows[] = {
        {"one line", "plain"},
        {"CR LF", "If Close > Open\r\nThen Buy"},
        {"LF", "line one\nline two\n"},
        {"CR", "a\rb"},
        {"empty lines", "\n\nx\n"},
        {"only a break", "\r\n"},
    };
    // Each multi-line value is followed by another key. A value that ends in a line break, or
    // holds only one, must neither swallow nor shift the After line.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TasKeyValueList list;
        list.SetMultiLine(QStringLiteral("Formula"), QString::fromUtf8(row.value));
        list.SetValue(QStringLiteral("After"), QStringLiteral("1"));
        // Every line of the file is still one Name=Value line.
        TasKeyValueList file;
        file.SetText(list.Text());
        EXPECT_EQ(file.Lines(), list.Lines());
        // The comparison is against the row's UTF-8 bytes, so every CR and LF of the value must
        // come back exactly as it was given.
        EXPECT_EQ(KeyValue::ReadMultiLine(file, QStringLiteral("Formula")).toStdString(), row.value);
        EXPECT_EQ(file.Get(QStringLiteral("After")), QStringLiteral("1"));
    }
}

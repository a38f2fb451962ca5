/*
 * Checks the host protocol codec in six parts: lenient Base64, request lines, eight-digit dates,
 * lookups in Name=Value reply text, parameter lists and statistics, and the warnings that travel
 * with statistics. A request line is a command word followed by arguments, each wrapped as
 * <TOKEN>…</TOKEN>. Encoders return Base64 text, and the tests decode it and wrap the bytes in a
 * KeyValueText before handing them to the matching decoder, the same way a reply is read. The
 * decoders are expected to refuse counts the reply cannot back. They also clean, cut and limit
 * warning texts, and statistics still decode beside them.
 */
#include "host/protocol/protocolcodec.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace QuorvantaProtocol;

// Lets gtest print a QString in failure messages as quoted text. It is defined outside the
// anonymous namespace, beside QString, so gtest can find it by argument-dependent lookup.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// One decoding row: the text to decode, whether Base64Decode should succeed, and the bytes it
// should leave in its output.
struct Base64Case {
    const char* Name;
    QByteArray Text;
    bool Ok;
    QByteArray Data;
};

TEST(ProtocolCodec, Base64DecodesLeniently)
{
    // Decoding is lenient. An "=" in third place ends the data by itself, a character outside the
    // alphabet or padding in the middle counts as "/", and only a length that is not a multiple of
    // four fails, as with 7 and 3 characters.
    const QList<Base64Case> cases = {
        {"three bytes", "QUJD", true, "ABC"},
        {"two bytes", "QUI=", true, "AB"},
        {"one byte", "QQ==", true, "A"},
        {"third character = decides alone", "QQ=x", true, "A"},
        {"empty", "", true, ""},
        {"slash", "/w==", true, "\xff"},
        {"stray character counts as slash", "_w==", true, "\xff"},
        {"padding inside counts as slash", "QQ==QUJD", true, QByteArray("A\x0f\xff" "ABC")},
        {"7 characters", "QUJDRA=", false, ""},
        {"3 characters", "QUJ", false, ""},
    };
    for (const Base64Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // The output starts as "junk", so every row checks that Base64Decode overwrites it, with
        // an empty array when decoding fails.
        QByteArray data = "junk";
        EXPECT_EQ(Base64Decode(test.Text, data), test.Ok);
        EXPECT_EQ(data, test.Data);
    }
}

TEST(ProtocolCodec, Base64RoundTripsEveryByte)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // Lengths 0 to 3 cover no padding, two "=" and one "=". Lengths 255 and 256 carry every byte
    // value.
    for (qsizetype length : {0, 1, 2, 3, 255, 256}) {
        QByteArray decoded;
        ASSERT_TRUE(Base64Decode(Base64Encode(bytes.left(length)), decoded));
        EXPECT_EQ(decoded, bytes.left(length)) << length;
    }
}

struct RequestCase {
    const char* Name;
    QByteArray Command;
    QStringList Arguments;
    QByteArray Line;
};

TEST(ProtocolCodec, RequestLinesRoundTrip)
{
    // An argument may be empty, may hold UTF-8 (sent as its bytes) and may even hold an opening
    // <TOKEN>. Only the closing tag ends an argument.
    const QList<RequestCase> cases = {
        {"bare word", "APPREADY", {}, "APPREADY"},
        {"one argument", "APPGETWINDOWLIST", {QStringLiteral("4")}, "APPGETWINDOWLIST<TOKEN>4</TOKEN>"},
        {"empty argument", "APPOPENCREATEWINDOW", {QString(), QStringLiteral("C")},
         "APPOPENCREATEWINDOW<TOKEN></TOKEN><TOKEN>C</TOKEN>"},
        {"UTF-8", "CHARTEXISTS", {QStringLiteral("\u00c4")}, "CHARTEXISTS<TOKEN>\xc3\x84</TOKEN>"},
        {"opening token inside", "CHARTEXISTS", {QStringLiteral("a<TOKEN>b")}, "CHARTEXISTS<TOKEN>a<TOKEN>b</TOKEN>"},
    };
    for (const RequestCase& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(BuildRequestLine(test.Command, test.Arguments), test.Line);
        QByteArray command;
        QStringList arguments;
        ASSERT_TRUE(ParseRequestLine(test.Line, command, arguments));
        EXPECT_EQ(command, test.Command);
        EXPECT_EQ(arguments, test.Arguments);
    }
}

TEST(ProtocolCodec, MalformedRequestLinesAreRejected)
{
    // Rejected: an empty line, a line with no command word, an unclosed token, and any text after
    // the last closing tag, even a single blank.
    for (const QByteArray& line : {QByteArray(""), QByteArray("<TOKEN>a</TOKEN>"), QByteArray("CMD<TOKEN>a"),
                                   QByteArray("CMD<TOKEN>a</TOKEN>junk"), QByteArray("CMD<TOKEN>a</TOKEN> ")}) {
        QByteArray command;
        QStringList arguments;
        EXPECT_FALSE(ParseRequestLine(line, command, arguments)) << line.toStdString();
    }
}

TEST(ProtocolCodec, ArgumentsThatBreakTheLineAreNotSendable)
{
    // An opening tag inside an argument is allowed, but CR, LF or a closing tag would break the
    // line, so such arguments cannot be sent.
    EXPECT_TRUE(ArgumentIsSendable(QStringLiteral("[3] MovAvg <TOKEN>")));
    for (const QString& argument : {QStringLiteral("a\rb"), QStringLiteral("a\n"), QStringLiteral("</TOKEN>")})
        EXPECT_FALSE(ArgumentIsSendable(argument));
}

TEST(ProtocolCodec, DatesTravelAsEightDigits)
{
    EXPECT_EQ(FormatDate(QDate(2024, 3, 1)), QByteArray("20240301"));
    EXPECT_EQ(ParseDate("20240301"), QDate(2024, 3, 1));
    // Seven digits, separators and month 13 all give an invalid date.
    for (const QByteArray& bad : {QByteArray("2024031"), QByteArray("2024-3-1"), QByteArray("20241301")})
        EXPECT_FALSE(ParseDate(bad).isValid()) << bad.toStdString();
}

struct LookupCase {
    const char* Name;
    QByteArray Text;
    QString Key;
    QString Value;
    bool Present;
};

TEST(ProtocolCodec, KeyValueLookups)
{
    // A line ends at "\r\n", "\r" or "\n", with "\r\n" counted as one break, so "\r\r\n" is two
    // breaks and no value is lost. Names match without regard to case, beyond ASCII too, and the
    // first equal name wins. Blanks are part of the name, so " A" is not A.
    const QList<LookupCase> cases = {
        {"CR LF", "A=1\r\nB=2\r\n", QStringLiteral("B"), QStringLiteral("2"), true},
        {"LF", "A=1\nB=2", QStringLiteral("B"), QStringLiteral("2"), true},
        {"CR", "A=1\rB=2\r", QStringLiteral("B"), QStringLiteral("2"), true},
        {"mixed, CR LF is one break", "A=1\r\n\rB=2\n\r\nC=3", QStringLiteral("C"), QStringLiteral("3"), true},
        {"no blank line swallows a value", "A=1\r\r\nB=2", QStringLiteral("B"), QStringLiteral("2"), true},
        {"case-insensitive", "Stat_Count=3", QStringLiteral("STAT_COUNT"), QStringLiteral("3"), true},
        {"case-insensitive beyond ASCII", "\xC3\x84rger_\xC3\x9C=4", QString::fromUtf8("\xC3\xA4RGER_\xC3\xBC"),
         QStringLiteral("4"), true},
        {"first wins", "a=1\nA=2", QStringLiteral("A"), QStringLiteral("1"), true},
        {"after the first =", "A=b=c", QStringLiteral("A"), QStringLiteral("b=c"), true},
        {"empty value", "A=", QStringLiteral("A"), QString(), true},
        {"blanks belong to the name", " A=1", QStringLiteral("A"), QString(), false},
        {"line without =", "A\nB=2", QStringLiteral("A"), QString(), false},
        {"missing", "A=1", QStringLiteral("B"), QString(), false},
    };
    for (const LookupCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // value gives a null string both for an empty value and for a missing name. contains tells
        // "A=" apart from a name that is absent.
        const KeyValueText text(test.Text);
        EXPECT_EQ(text.value(test.Key), test.Value);
        EXPECT_EQ(text.contains(test.Key), test.Present);
    }
}

TEST(ProtocolCodec, ParamListsAndStatisticsRoundTrip)
{
    // The entries include an empty one and texts holding "=" and outer blanks, all of which must
    // come back unchanged.
    const QList<QStringList> entries = {{QStringLiteral("Period")}, {}, {QStringLiteral("a=b"), QStringLiteral(" c ")}};
    QByteArray decoded;
    ASSERT_TRUE(Base64Decode(EncodeParamLists(entries), decoded));
    EXPECT_EQ(DecodeParamLists(KeyValueText(decoded)), entries);

    // EXPECT_EQ on the records needs exact equality, so negative, fractional and tiny values such
    // as 0.1 and 1e-9 must come back bit for bit.
    const QVector<TasStatRecord> stats = {{QStringLiteral("Net Profit"), -1234.5, 0.1, 1e-9, 1},
                                          {QStringLiteral("Trades"), 10, 6, 4, 0}};
    ASSERT_TRUE(Base64Decode(EncodeStatistics(stats), decoded));
    QVector<TasStatRecord> back;
    ASSERT_TRUE(DecodeStatistics(KeyValueText(decoded), back));
    EXPECT_EQ(back, stats);
}

TEST(ProtocolCodec, StatisticsWarningsTravelBesideTheStatistics)
{
    const QVector<TasStatRecord> stats = {{QStringLiteral("Trades"), 0, 0, 0, 1}};
    const QStringList warnings = {QStringLiteral("never trades when A equals B"), QStringLiteral("too long")};
    QByteArray decoded;
    ASSERT_TRUE(Base64Decode(EncodeStatistics(stats, warnings), decoded));
    QVector<TasStatRecord> back;
    ASSERT_TRUE(DecodeStatistics(KeyValueText(decoded), back));
    EXPECT_EQ(back, stats) << "the warnings change no statistic";
    EXPECT_EQ(DecodeStatisticsWarnings(KeyValueText(decoded)), warnings);
    // A reply without warnings is the reply of a host that knows none.
    ASSERT_TRUE(Base64Decode(EncodeStatistics(stats), decoded));
    // Without warnings, no key containing WARNING is written at all, so the reply is the same as
    // one from a host that knows no warnings.
    EXPECT_FALSE(decoded.contains("WARNING"));
    EXPECT_TRUE(DecodeStatisticsWarnings(KeyValueText(decoded)).isEmpty());
    // A warning is one line: a line break in it never makes a key.
    ASSERT_TRUE(Base64Decode(EncodeStatistics(stats, {QStringLiteral("a\r\nSTAT_0_COMBO=5\nWARNING_1=b")}), decoded));
    ASSERT_TRUE(DecodeStatistics(KeyValueText(decoded), back));
    EXPECT_EQ(back, stats);
    EXPECT_EQ(DecodeStatisticsWarnings(KeyValueText(decoded)),
              QStringList{QStringLiteral("a STAT_0_COMBO=5 WARNING_1=b")});
}

TEST(ProtocolCodec, StatisticsWarningsAreTheNodesTextsKeptInBounds)
{
    struct Case {
        const char* Name;
        QByteArray Reply;
        QStringList Warnings;
    };
    // The smallest statistics reply that decodes, so every case can also check that
    // DecodeStatistics still succeeds next to the warnings.
    const QByteArray stats = "STAT_COUNT=1\nSTAT_0_NAME=x\n";
    // Fifty characters over MaxWarningLength, so the cut is visible.
    const QByteArray longText(QuorvantaProtocol::MaxWarningLength + 50, 'w');
    // The count claims two billion warnings while only 40 texts follow. The expected result is
    // just the first MaxStatisticsWarnings texts, w0, w1 and so on.
    QByteArray many = stats + "WARNING_COUNT=2000000000\n";
    for (int i = 0; i < 40; ++i)
        many += "WARNING_" + QByteArray::number(i) + "=w" + QByteArray::number(i) + "\n";
    QStringList first16;
    for (int i = 0; i < QuorvantaProtocol::MaxStatisticsWarnings; ++i)
        first16 << QStringLiteral("w%1").arg(i);
    // A count that is missing, not a number or negative gives no warnings. Blanks are trimmed and
    // runs of them shrink to one, blank warnings are dropped, and control characters become
    // blanks, so ESC and BEL in "a\x1b[2Jb\x07c" give "a [2Jb c".
    const QList<Case> cases = {
        {"none", stats, {}},
        {"count without texts", stats + "WARNING_COUNT=2\n", {}},
        {"count that is no number", stats + "WARNING_COUNT=x\nWARNING_0=a\n", {}},
        {"negative count", stats + "WARNING_COUNT=-1\nWARNING_0=a\n", {}},
        {"blanks trimmed, blank ones left out", stats + "WARNING_COUNT=3\nWARNING_0=  a  b \nWARNING_1=  \nWARNING_2=c\n",
         {QStringLiteral("a b"), QStringLiteral("c")}},
        {"control characters become blanks", stats + "WARNING_COUNT=1\nWARNING_0=a\x1b[2Jb\x07" "c\n",
         {QStringLiteral("a [2Jb c")}},
        {"long text cut", stats + "WARNING_COUNT=1\nWARNING_0=" + longText + "\n",
         {QString(QuorvantaProtocol::MaxWarningLength, QLatin1Char('w'))}},
        {"huge count reads the first ones only", many, first16},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(DecodeStatisticsWarnings(KeyValueText(test.Reply)), test.Warnings);
        QVector<TasStatRecord> decoded;
        // Whatever the warnings look like, the statistics beside them still decode.
        EXPECT_TRUE(DecodeStatistics(KeyValueText(test.Reply), decoded));
    }
}

struct RealCase {
    const char* Name;
    const char* Text;
    double Value;
};

TEST(ProtocolCodec, StatisticValuesReadAsRealsOrZero)
{
    // Only a whole decimal number reads: optional outer blanks, a sign and an exponent are
    // allowed. Commas, trailing text, a bare sign, hexadecimal, inf, nan, overflow (1e400) and an
    // empty text all give 0.
    const QList<RealCase> cases = {
        {"plain", "1234.5", 1234.5},
        {"blanks around", " -0.25 ", -0.25},
        {"all 17 digits", "0.10000000000000001", 0.1},
        {"exponent", "1.5e-3", 0.0015},
        {"signed exponent", "1.5E+2", 150.0},
        {"leading plus", "+2", 2.0},
        {"no leading digit", "-.5", -0.5},
        {"comma", "1,5", 0.0},
        {"trailing text", "12abc", 0.0},
        {"sign alone", "-", 0.0},
        {"hexadecimal", "0x10", 0.0},
        {"not finite", "inf", 0.0},
        {"not a number", "nan", 0.0},
        {"too large", "1e400", 0.0},
        {"empty", "", 0.0},
    };
    for (const RealCase& test : cases) {
        SCOPED_TRACE(test.Name);
        QVector<TasStatRecord> stats;
        // A one-statistic reply with the row's text as the COMBO value.
        const QByteArray reply = QByteArray("STAT_COUNT=1\nSTAT_0_NAME=x\nSTAT_0_COMBO=") + test.Text;
        ASSERT_TRUE(DecodeStatistics(KeyValueText(reply), stats));
        ASSERT_EQ(stats.size(), 1);
        // The comparison is exact, so "0.10000000000000001" must read as the same double as the
        // literal 0.1.
        EXPECT_EQ(stats[0].Combo, test.Value);
    }
}

TEST(ProtocolCodec, CountsTheReplyCannotBackAreMalformed)
{
    // Together the entries claim more lines than the reply holds.
    const KeyValueText lines("COUNT=2\nPARAM_0_COUNT=3\nPARAM_1_COUNT=2000000000\n");
    // Three lines claimed by entry 0 plus two billion by entry 1 exceed what the reply holds, so
    // the whole result is empty, not a partial list.
    EXPECT_TRUE(DecodeParamLists(lines).isEmpty());
    // Missing lines of an entry whose count the reply can back read as empty.
    const KeyValueText gaps("COUNT=1\nPARAM_0_COUNT=2\nPARAM_0_LINE_1=b\n");
    EXPECT_EQ(DecodeParamLists(gaps), (QList<QStringList>{{QString(), QStringLiteral("b")}}));
    QVector<TasStatRecord> stats;
    // STAT_COUNT says 3 but only statistic 0 has a name, so DecodeStatistics returns false.
    EXPECT_FALSE(DecodeStatistics(KeyValueText("STAT_COUNT=3\nSTAT_0_NAME=x\n"), stats));
}

} // namespace

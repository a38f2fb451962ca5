/*
 * Tests TasFastFileLoader as it reads key-value lines from memory, plain files, compressed files,
 * in-memory string lists and a device that fails, and tests CompressedListFile's inflation. The
 * fixture writes bytes into a per-test temporary directory. It also offers three sources that pass
 * the same text through FromText, through FromFile with plain bytes and through FromFile with
 * compressed bytes, so most parse cases run once per source. The cases cover line ends,
 * case-insensitive first-wins names, the 1024-byte field limits, lines across ChunkSize borders,
 * bucket sizing, the value pool, header detection and partial reads.
 */
#include "project/compressedlistfile.h"
#include "project/fastfileloader.h"
#include "project/keyvaluebyteparser.h"
#include "project/keyvaluelist.h"
#include "tests/project/compressedtext.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

// One lookup of a case: the key passed to Get and the text it must return.
struct Expect {
    const char* key;
    const char* value; // nullptr: the key is absent
};

// EntryCount counts distinct names only, so a duplicate name adds nothing to entries.
struct ParseCase {
    const char* name;
    QByteArray text;
    std::vector<Expect> expect;
    int entries;
};

// Converts UTF-8 literals, so non-ASCII cases such as "Währung" compare as Unicode.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

class FastFileLoaderTest : public ::testing::Test {
protected:
    // Every call uses the same default file name, so each write replaces the previous file. EXPECT
    // rather than ASSERT lets the test go on if the open fails.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("list.ini"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The byte parser reached three ways: from memory, from a plain file and
    // from a compressed file.
    std::vector<std::pair<const char*, std::function<TasFastFileLoader(const QByteArray&)>>> sources()
    {
        // The file sources capture this so they can write through the fixture. The compressed
        // source wraps the text with the default header before writing it.
        return {
            {"memory", [](const QByteArray& t) { return TasFastFileLoader::FromText(t, 0); }},
            {"plain file", [this](const QByteArray& t) { return TasFastFileLoader::FromFile(write(t)); }},
            {"compressed file",
             [this](const QByteArray& t) { return TasFastFileLoader::FromFile(write(pmtest::CompressedListBytes(t))); }},
        };
    }

    // Created per test and removed with the fixture, together with every file written into it.
    QTemporaryDir m_dir;
};

} // namespace

// Every case runs through all three sources, so memory, plain file and compressed file must give
// identical results.
TEST_F(FastFileLoaderTest, ParsesLinesAsTheFileFormatSays)
{
    // A QByteArray built from a plain literal stops at the first NUL, so the empty-lines text is
    // only "\r\n\n\r". The NUL case passes size 16 to keep the bytes after the NUL. The literal
    // has 17 bytes, so the final LF is cut off and "d=4" ends at its CR. Names and values are
    // never trimmed, and a line without '=' claims its name, so the later "flag=5" loses.
    const ParseCase cases[] = {
        {"value keeps later equals signs", "a=b=c\r\n", {{"a", "b=c"}}, 1},
        {"names ignore case", "Line_1=x\r\n", {{"LINE_1", "x"}, {"line_1", "x"}}, 1},
        {"first occurrence wins", "x=1\r\ny=5\r\nX=2\r\n", {{"x", "1"}, {"y", "5"}}, 2},
        {"empty name skipped, next line read", "=abc\r\nnext=v\r\n", {{"next", "v"}}, 1},
        {"last line without end is missing", "a=1\r\nlast=2", {{"a", "1"}, {"last", nullptr}}, 1},
        {"CR, LF, CR LF and byte 0 end lines", QByteArray("a=1\nb=2\rc=3\0d=4\r\n", 16),
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, 4},
        {"empty lines add nothing", "\r\n\n\r\0\r\n", {}, 0},
        {"blanks belong to name and value", " k = v \r\n", {{" k ", " v "}, {"k", nullptr}}, 1},
        {"a line without = is a key with an empty value", "flag\r\nflag=5\r\n", {{"flag", ""}}, 1},
        {"UTF-8 text", "Währung=€\r\n", {{"WÄHRUNG", "€"}}, 1},
        {"empty file", "", {}, 0},
    };
    for (const auto& [sourceName, load] : sources()) {
        for (const ParseCase& c : cases) {
            SCOPED_TRACE(std::string(sourceName) + ": " + c.name);
            const TasFastFileLoader loader = load(c.text);
            EXPECT_EQ(loader.EntryCount(), c.entries);
            // Get gives an empty QString both for an absent key and for an empty value, so these
            // checks cannot tell the two apart. The long-field test uses GetBytes().isNull() for
            // that.
            for (const Expect& e : c.expect)
                EXPECT_EQ(loader.Get(text(e.key)), e.value ? text(e.value) : QString()) << e.key;
        }
    }
}

// Values "0" and "1" sit at pool slots 0 and 1, and a, b and e point to them without adding slots.
// Every other value is appended in line order, even repeated ones (x twice). The later c=y is
// appended too, though c keeps x, and f adds "" at slot 5. Entries are a to f, six names.
TEST_F(FastFileLoaderTest, ZeroAndOneShareThePoolAndOtherValuesAreAppended)
{
    const TasFastFileLoader loader = TasFastFileLoader::FromText("a=0\nb=1\nc=x\nd=x\ne=1\nc=y\nf=\n", 0);
    ASSERT_EQ(loader.PoolCount(), 6); // "0", "1", x, x, y, ""
    EXPECT_EQ(loader.PoolValue(0), QByteArrayView("0"));
    EXPECT_EQ(loader.PoolValue(1), QByteArrayView("1"));
    EXPECT_EQ(loader.PoolValue(2), QByteArrayView("x"));
    EXPECT_EQ(loader.PoolValue(3), QByteArrayView("x"));
    EXPECT_EQ(loader.PoolValue(4), QByteArrayView("y")) << "the later value of c is pooled but unreachable";
    EXPECT_EQ(loader.Get(QStringLiteral("c")), QStringLiteral("x"));
    EXPECT_EQ(loader.Get(QStringLiteral("a")), QStringLiteral("0"));
    EXPECT_EQ(loader.Get(QStringLiteral("e")), QStringLiteral("1"));
    EXPECT_EQ(loader.EntryCount(), 6);
}

// Lines given in memory need no line end, so "last=9" counts. A line without '=' ("plain line") is
// not an entry here: the three entries are a, x and last, while "=abc" and "X=2" are dropped.
TEST_F(FastFileLoaderTest, InMemoryListsUseTheirLines)
{
    const QStringList lines{QStringLiteral("a=b=c"), QStringLiteral("plain line"), QStringLiteral("=abc"),
                            QStringLiteral("x=1"),   QStringLiteral("X=2"),        QStringLiteral("last=9")};
    TasKeyValueList list;
    // The list is built from the same lines, so FromLines and FromList must agree entry for entry.
    list.SetText(lines.join(QStringLiteral("\r\n")));
    const TasFastFileLoader fromLines = TasFastFileLoader::FromLines(lines);
    const TasFastFileLoader fromList = TasFastFileLoader::FromList(list);
    for (const TasFastFileLoader* loader : {&fromLines, &fromList}) {
        EXPECT_EQ(loader->EntryCount(), 3);
        EXPECT_EQ(loader->Get(QStringLiteral("A")), QStringLiteral("b=c"));
        EXPECT_EQ(loader->Get(QStringLiteral("x")), QStringLiteral("1"));
        EXPECT_EQ(loader->Get(QStringLiteral("last")), QStringLiteral("9")) << "a line in memory needs no line end";
        EXPECT_EQ(loader->Get(QStringLiteral("plain line")), QString());
    }
}

// The cases show a floor of 2017 buckets up to at least 20000 lines, then 2687 at 50000 and 43608
// at one million.
TEST_F(FastFileLoaderTest, BucketCountGrowsAboveTenThousandEntries)
{
    const struct {
        int lines;
        int buckets;
    } cases[] = {{0, 2017}, {10000, 2017}, {10001, 2017}, {20000, 2017}, {50000, 2687}, {1000000, 43608}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(TasFastFileLoader::BucketCountFor(c.lines), c.buckets);
        // The million-line case checks only BucketCountFor, not a built loader.
        if (c.lines <= 50000) {
            QStringList lines;
            for (int i = 0; i < c.lines; ++i)
                lines.append(QStringLiteral("k") + QString::number(i) + QStringLiteral("=v"));
            const TasFastFileLoader loader = TasFastFileLoader::FromLines(lines);
            EXPECT_EQ(loader.BucketCount(), c.buckets);
            EXPECT_EQ(loader.EntryCount(), c.lines);
        }
    }
    // A negative estimate and a qint64 maximum both fall back to the floor of 2017.
    EXPECT_EQ(TasFastFileLoader::BucketCountFor(-5), 2017);
    EXPECT_EQ(TasFastFileLoader::BucketCountFor(std::numeric_limits<qint64>::max()), 2017)
        << "a table size beyond 32 bits counts as no estimate";
}

// The cases show 1024 as the limit of a field. A name of 1025 bytes drops the whole line and is
// not cut to 1024 either. A longer value is cut to 1024 bytes, backing off to 1023 when byte 1024
// would split the two-byte "ä".
TEST_F(FastFileLoaderTest, LongNamesAndValuesNeverOverrunTheirBuffers)
{
    const QByteArray name1024(1024, 'n');
    const QByteArray value1024(1024, 'v');
    const QByteArray umlautAtCut = QByteArray(1023, 'u') + "\xC3\xA4" + "tail";
    const struct {
        const char* name;
        QByteArray line;
        QByteArray key;
        std::optional<QByteArray> value;
    } cases[] = {
        {"both at the limit", name1024 + '=' + value1024, name1024, value1024},
        {"name over the limit drops the line", name1024 + "x=1", name1024 + 'x', std::nullopt},
        {"name over the limit is not cut to a shorter key", name1024 + "x=1", name1024, std::nullopt},
        {"value over the limit is cut", "k=" + value1024 + "overflow", "k", value1024},
        {"a cut never splits a character", "k=" + umlautAtCut, "k", QByteArray(1023, 'u')},
        {"a huge value", "k=" + QByteArray(100000, 'h'), "k", QByteArray(1024, 'h')},
    };
    for (const auto& [sourceName, load] : sources()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(sourceName) + ": " + c.name);
            // "after=ok" after every probe shows that the parser picks up the next line cleanly,
            // however long the probe was.
            const TasFastFileLoader loader = load(c.line + "\r\nafter=ok\r\n");
            EXPECT_EQ(loader.Get(QStringLiteral("after")), QStringLiteral("ok"));
            const QByteArrayView value = loader.GetBytes(c.key);
            if (c.value) {
                EXPECT_EQ(value, QByteArrayView(*c.value));
            } else {
                // A dropped line leaves no entry, so GetBytes gives a null view and only "after"
                // is counted.
                EXPECT_TRUE(value.isNull());
                EXPECT_EQ(loader.EntryCount(), 1);
            }
        }
    }
}

// The filler line is sized so that the text before the probe is ChunkSize - shift bytes long. The
// chunk border then falls shift bytes into the probe: 0 puts it just before the probe,
// probe.size() just after. The long probe steps by 97 to keep the run count small.
TEST_F(FastFileLoaderTest, LinesStraddlingChunkBordersAreWhole)
{
    // Every place of the 2 MiB border within the line "border=value\r\n",
    // and within a long value that the parser has to cut.
    const QByteArray line = "border=value\r\n";
    const QByteArray longLine = "long=" + QByteArray(3000, 'L') + "\r\n";
    for (const QByteArray& probe : {line, longLine}) {
        for (qsizetype shift = 0; shift <= probe.size(); shift += probe.size() > 100 ? 97 : 1) {
            QByteArray text = "first=1\r\nfiller=";
            text += QByteArray(TasFastFileLoader::ChunkSize - text.size() - shift - 2, 'f') + "\r\n";
            text += probe + "after=2\r\n";
            SCOPED_TRACE(shift);
            const TasFastFileLoader loader = TasFastFileLoader::FromText(text, 0);
            // The four entries are first, filler, the probe's name and after. The filler name is
            // within 1024 bytes, so it is stored too.
            EXPECT_EQ(loader.EntryCount(), 4);
            EXPECT_EQ(loader.Get(QStringLiteral("after")), QStringLiteral("2"));
            if (probe == line)
                EXPECT_EQ(loader.Get(QStringLiteral("border")), QStringLiteral("value"));
            else
                EXPECT_EQ(loader.GetBytes("long"), QByteArray(1024, 'L'));
        }
    }
    // The same through the file reader, the border inside the name.
    QByteArray text = QByteArray(TasFastFileLoader::ChunkSize - 3, 'f') + "\r\nbor" + "der=value\r\n";
    // The filler line "ff…f\r\n" is ChunkSize - 1 bytes, so offset ChunkSize falls between 'b' and
    // 'o' of "border". The filler itself is over the name limit and is dropped.
    const TasFastFileLoader loader = TasFastFileLoader::FromFile(write(text));
    EXPECT_EQ(loader.Get(QStringLiteral("border")), QStringLiteral("value"));
}

// The compressed header is the magic, then the version as 4 little-endian bytes. The cases show
// that versions 1012 and -1 select inflation, while 1013 or magic in other case are read as plain
// lines.
TEST_F(FastFileLoaderTest, CompressedHeaderDecidesHowTheFileIsRead)
{
    // After the header come 4 skipped bytes; here they and what follows read
    // as plain lines too, so both readings are visible.
    const QByteArray body = "Name=v\r\nkey=value\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        bool compressed;
    } cases[] = {
        {"version 1012", pmtest::CompressedListBytes(body, 1012), true},
        {"negative version", pmtest::CompressedListBytes(body, -1), true},
        {"version 1013 is plain", pmtest::CompressedListBytes(body, 1013), false},
        {"magic in other case is plain", pmtest::CompressedListBytes(body, 1012, "QuorVanta"), false},
    };
    // In a plain reading the header and the zlib bytes are parsed as lines, so "key" never maps to
    // "value".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TasFastFileLoader loader = TasFastFileLoader::FromFile(write(c.bytes));
        if (c.compressed) {
            EXPECT_EQ(loader.EntryCount(), 2);
            EXPECT_EQ(loader.Get(QStringLiteral("key")), QStringLiteral("value"));
        } else {
            EXPECT_NE(loader.Get(QStringLiteral("key")), QStringLiteral("value"));
        }
    }

    // Version 1013 = F5 03 00 00: the zero bytes end the header's line, the
    // skipped bytes start the next one.
    QByteArray header("QUORVANTA\xF5\x03\0\0", 13);
    // The NUL in the version bytes ends a line, so the magic plus F5 03 becomes a name with an
    // empty value. That is why GetBytes below is non-null though the value is empty.
    const TasFastFileLoader plain = TasFastFileLoader::FromFile(write(header + "Name=v\r\nkey=value\r\n"));
    EXPECT_EQ(plain.Get(QStringLiteral("Name")), QStringLiteral("v"));
    EXPECT_EQ(plain.Get(QStringLiteral("key")), QStringLiteral("value"));
    EXPECT_FALSE(plain.GetBytes("QUORVANTA\xF5\x03").isNull());

    // Now the header says compressed, the bytes after it fail to inflate and nothing is read. Zero
    // entries show that the loader does not fall back to plain lines.
    header[9] = char(0xF4); // 1012: the same bytes are now a broken stream
    const TasFastFileLoader broken = TasFastFileLoader::FromFile(write(header + "Name=v\r\nkey=value\r\n"));
    EXPECT_EQ(broken.EntryCount(), 0);
}

// Read returns true whenever the header matches, even for cut, damaged or empty streams. It stops
// at the end of the zlib stream, so trailing junk is ignored.
TEST_F(FastFileLoaderTest, DamagedStreamKeepsWhatWasInflated)
{
    QByteArray text;
    for (int i = 0; i < 60000; ++i)
        text += "Key_" + QByteArray::number(i) + "=Value number " + QByteArray::number(i * 7) + "\r\n";
    const QByteArray whole = pmtest::CompressedListBytes(text);

    QByteArray inflated;
    EXPECT_TRUE(CompressedListFile::Read(write(whole), inflated));
    EXPECT_EQ(inflated, text);
    EXPECT_TRUE(CompressedListFile::Read(write(whole + "trailing junk"), inflated));
    EXPECT_EQ(inflated, text);

    // Cut: a prefix of the text, and the loader has exactly its lines.
    EXPECT_TRUE(CompressedListFile::Read(write(whole.left(whole.size() / 2)), inflated));
    EXPECT_GT(inflated.size(), 0);
    EXPECT_LT(inflated.size(), text.size());
    EXPECT_TRUE(text.startsWith(inflated));
    const TasFastFileLoader cut = TasFastFileLoader::FromFile(write(whole.left(whole.size() / 2)));
    // Each line ends in CR LF, so the count of CRs is the count of complete lines. The half line
    // at the cut has no end and is not taken.
    EXPECT_EQ(cut.EntryCount(), int(inflated.count('\r'))) << "every line whose end was inflated";
    EXPECT_EQ(cut.Get(QStringLiteral("key_0")), QStringLiteral("Value number 0"));

    // Corrupted in the middle: no more than the text, and no crash.
    QByteArray corrupt = whole;
    for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i)
        corrupt[i] = char(~corrupt[i]);
    EXPECT_TRUE(CompressedListFile::Read(write(corrupt), inflated));
    const TasFastFileLoader damaged = TasFastFileLoader::FromFile(write(corrupt));
    // The lookup uses "key_0" against the stored "Key_0", so it also checks case folding on a
    // damaged stream.
    EXPECT_EQ(damaged.Get(QStringLiteral("key_0")), QStringLiteral("Value number 0"));

    // Header only, or not even that.
    EXPECT_TRUE(CompressedListFile::Read(write(whole.left(CompressedListFile::HeaderSize)), inflated));
    EXPECT_TRUE(inflated.isEmpty());
    EXPECT_FALSE(CompressedListFile::Read(write(whole.left(12)), inflated));
    EXPECT_FALSE(CompressedListFile::Read(m_dir.filePath(QStringLiteral("missing")), inflated));

    // A size limit stops inflation like damage.
    QBuffer device;
    device.setData(whole);
    device.open(QIODevice::ReadOnly);
    // With a limit of 100000 the text is cut at exactly that many bytes, and Read still returns
    // true.
    EXPECT_TRUE(CompressedListFile::Read(device, inflated, 100000));
    EXPECT_EQ(inflated, text.left(100000));
}

// Each generated line is 44 bytes: "K", d digits, "=", 40 - d x's and CR LF. A final run of 'z'
// pads the text to exactly 2,500,000 bytes and is an entry with an empty value, hence lines + 1.
// The 2687 buckets match BucketCountFor(50000), so the table is sized from the inflated text, not
// from the file size.
TEST_F(FastFileLoaderTest, CompressedFileSizesItsTableFromTheText)
{
    // 2,500,000 bytes of text = 50000 estimated entries.
    QByteArray text;
    int lines = 0;
    while (text.size() < 2500000 - 50) {
        text += "K" + QByteArray::number(lines) + '=' + QByteArray(40 - QByteArray::number(lines).size(), 'x') + "\r\n";
        ++lines;
    }
    text += QByteArray(2500000 - text.size() - 2, 'z') + "\r\n";
    ASSERT_EQ(text.size(), 2500000);
    const TasFastFileLoader loader = TasFastFileLoader::FromFile(write(pmtest::CompressedListBytes(text)));
    EXPECT_EQ(loader.BucketCount(), 2687);
    EXPECT_EQ(loader.EntryCount(), lines + 1);
    // The lookup uses lowercase "k" against stored "K", and the value length is 40 minus the digit
    // count.
    EXPECT_EQ(loader.Get(QStringLiteral("k") + QString::number(lines - 1)).size(), 40 - QString::number(lines - 1).size());
}

// A path that does not exist gives an empty loader, not an error.
TEST_F(FastFileLoaderTest, MissingFileGivesAnEmptyLoader)
{
    const TasFastFileLoader loader = TasFastFileLoader::FromFile(m_dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(loader.EntryCount(), 0);
    EXPECT_EQ(loader.Get(QStringLiteral("x")), QString());
}

namespace {

// A stream that gives its text a few bytes at a time and then fails, as a
// file on a disk that goes away would.
class FailingStream final : public QIODevice {
public:
    // Keeps only the first failAt bytes. Once they are used up every read returns -1 with an error
    // string, never 0. So even the whole-text stream ends in an error, and a reader must keep what
    // came before it.
    FailingStream(const QByteArray& text, qsizetype failAt)
        : m_text(text.left(failAt))
    {
        // Opened in the constructor, so tests can pass the stream straight to FromDevice.
        open(QIODevice::ReadOnly);
    }
    // Sequential means no size and no seeking, so the reader has to take the bytes as they come.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_at >= m_text.size()) {
            setErrorString(QStringLiteral("the disk went away"));
            return -1;
        }
        // At most 7 bytes per call, so lines reach across many reads.
        const qint64 n = std::min<qint64>({maxSize, 7, m_text.size() - m_at});
        memcpy(data, m_text.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_text;
    qsizetype m_at = 0;
};

} // namespace

TEST_F(FastFileLoaderTest, AReadErrorKeepsWhatWasReadBeforeIt)
{
    const QByteArray lines = "first=1\r\nsecond=two\r\nthird=three\r\nfourth=4\r\n";
    // The stream stops right after "third=th", in the middle of the third value.
    const qsizetype failAt = lines.indexOf("third=th") + 8;
    FailingStream stream(lines, failAt);
    QString error;
    // FromDevice reports the device's error string through the pointer and still returns a loader
    // with the complete lines.
    const TasFastFileLoader loader = TasFastFileLoader::FromDevice(stream, &error);
    EXPECT_EQ(error, text("the disk went away"));
    EXPECT_EQ(loader.Get(text("first")), text("1"));
    EXPECT_EQ(loader.Get(text("second")), text("two"));
    // The line cut by the error has no line end: it is not taken half read.
    EXPECT_EQ(loader.Get(text("third")), QString());
    EXPECT_EQ(loader.EntryCount(), 2);

    // The whole text through the same stream reads whole.
    FailingStream whole(lines, lines.size());
    const TasFastFileLoader all = TasFastFileLoader::FromDevice(whole, &error);
    EXPECT_EQ(all.Get(text("fourth")), text("4"));
}

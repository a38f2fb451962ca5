// Random and mutated input for the readers of key-value lists. Every reader
// must take any bytes without crashing, reading outside its input or growing
// beyond its limits, and must agree with a plain reference reading.

#include "project/compressedlistfile.h"
#include "project/fastfileloader.h"
#include "project/keyvaluebyteparser.h"
#include "project/keyvaluelist.h"
#include "tests/project/compressedtext.h"
#include "tests/project/fuzzinput.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

// A fixed seed makes every failing round reproducible. Each test adds its own offset, so each test
// sees a different stream of input.
constexpr std::uint64_t Seed = 20240307;

using Pairs = std::vector<std::pair<QByteArray, QByteArray>>;

// The file format read the slow, obvious way: split at every line end, drop
// the unended last line, split at the first "=", apply the field limits.
Pairs referenceParse(const QByteArray& text)
{
    Pairs pairs;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // NUL, LF and CR each end a line on their own. Runs of them make empty lines, which the
        // empty-name check drops.
        if (c != '\0' && c != '\n' && c != '\r')
            continue;
        const QByteArray line = text.mid(start, i - start);
        // Text after the last line end is never emitted.
        start = i + 1;
        const qsizetype eq = line.indexOf('=');
        const QByteArray name = eq < 0 ? line : line.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : line.mid(eq + 1);
        // An overlong name drops the whole line, while an overlong value is cut to a whole UTF-8
        // prefix of MaxFieldBytes.
        if (name.isEmpty() || name.size() > TasKeyValueByteParser::MaxFieldBytes)
            continue;
        if (value.size() > TasKeyValueByteParser::MaxFieldBytes)
            value.truncate(TasKeyValueByteParser::Utf8PrefixLength(value.constData(), TasKeyValueByteParser::MaxFieldBytes));
        pairs.emplace_back(name, value);
    }
    return pairs;
}

Pairs parseInChunks(const QByteArray& text, pmtest::FuzzInput& input)
{
    Pairs pairs;
    TasKeyValueByteParser parser;
    // The sink copies both views, because the chunk they may point into is destroyed after each
    // loop pass.
    const auto sink = [&pairs](QByteArrayView name, QByteArrayView value) {
        pairs.emplace_back(name.toByteArray(), value.toByteArray());
    };
    qsizetype at = 0;
    while (at < text.size()) {
        // Chunks of 1 to 64 bytes force the parser to carry partial lines and fields across Feed
        // calls.
        const auto size = std::min<qsizetype>(text.size() - at, 1 + qsizetype(input.Below(64)));
        // A copy of exactly the chunk, so that reading past it is reading
        // past an allocation, not into the next chunk's bytes.
        const QByteArray chunk = text.mid(at, size);
        parser.Feed(chunk, sink);
        at += size;
    }
    return pairs;
}

// The loader must answer for every key as the first occurrence says.
void expectLoaderAgrees(const TasFastFileLoader& loader, const Pairs& pairs)
{
    // The first value of each case-folded name is what the loader must return.
    QHash<QString, QByteArray> first;
    for (const auto& [name, value] : pairs) {
        const QString key = QString::fromUtf8(name).toCaseFolded();
        if (!first.contains(key))
            first.insert(key, value);
    }
    // EntryCount must equal the number of distinct folded names.
    ASSERT_EQ(loader.EntryCount(), first.size());
    for (const auto& [name, value] : pairs) {
        const QByteArray expected = first.value(QString::fromUtf8(name).toCaseFolded());
        ASSERT_EQ(loader.GetBytes(name), QByteArrayView(expected)) << name.toHex().constData();
        ASSERT_EQ(loader.Get(QString::fromUtf8(name)), QString::fromUtf8(expected));
    }
}

QByteArray nextText(pmtest::FuzzInput& input, const QByteArray& previous)
{
    // Each kind is equally likely. Mutating the previous round's text lets mutations pile up over
    // rounds.
    switch (input.Below(3)) {
    case 0:
        return input.RandomBytes(600);
    case 1:
        return input.KeyValueBytes(3000);
    default:
        return input.Mutate(previous.isEmpty() ? input.KeyValueBytes(500) : previous);
    }
}

} // namespace

TEST(KeyValueFuzz, ListTextParserKeepsEveryLine)
{
    pmtest::FuzzInput input(Seed);
    QByteArray bytes;
    for (int round = 0; round < 1500; ++round) {
        bytes = nextText(input, bytes);
        // fromUtf8 replaces invalid sequences, so random bytes still give some valid text.
        const QString text = QString::fromUtf8(bytes);
        TasKeyValueList list;
        list.SetText(text);
        for (int i = 0; i < list.Count(); ++i) {
            const QString line = list.Line(i);
            // No stored line may keep a line end, whatever mix of CR and LF the text had.
            ASSERT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')));
            if (list.Name(i).isEmpty())
                continue;
            // Lookups find the first line of a name.
            int firstLine = i;
            for (int j = 0; j < i; ++j)
                if (!list.Name(j).isEmpty() && list.Name(j).toCaseFolded() == list.Name(i).toCaseFolded()) {
                    firstLine = j;
                    break;
                }
            ASSERT_EQ(list.Get(list.Name(i)), list.ValueAt(firstLine));
        }
        TasKeyValueList again;
        // Writing the lines back out with Text and reading them in again must give the same lines.
        again.SetText(list.Text());
        ASSERT_EQ(again.Lines(), list.Lines()) << round;
    }
}

TEST(KeyValueFuzz, ByteParserAgreesWithReferenceInAnyChunking)
{
    pmtest::FuzzInput input(Seed + 1);
    QByteArray text;
    for (int round = 0; round < 3000; ++round) {
        text = nextText(input, text);
        const Pairs expected = referenceParse(text);
        ASSERT_EQ(parseInChunks(text, input), expected) << round;
        // The second argument varies between rounds, and the results must not depend on it.
        const TasFastFileLoader loader = TasFastFileLoader::FromText(text, qint64(input.Below(40000)));
        expectLoaderAgrees(loader, expected);
        // An ASSERT inside the helper only returns from the helper, so the test checks here and
        // stops with the failing input in hex.
        if (::testing::Test::HasFatalFailure())
            FAIL() << "round " << round << ": " << text.toHex().constData();
    }
}

TEST(KeyValueFuzz, CompressedReaderTakesAnyHeaderAndStream)
{
    pmtest::FuzzInput input(Seed + 2);
    const qint32 versions[] = {1012, 1013, 0, -1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    QTemporaryDir dir;
    for (int round = 0; round < 2000; ++round) {
        const QByteArray text = input.KeyValueBytes(4000);
        // In one round in four the version is the difference of two random values, covering most
        // of the qint32 range. Otherwise it is one of the listed edge values.
        const qint32 version = input.OneIn(4) ? qint32(input.Below(1u << 31)) - qint32(input.Below(1u << 31))
                                              : versions[input.Below(std::size(versions))];
        QByteArray bytes = pmtest::CompressedListBytes(text, version);
        enum { Whole, Cut, Mutated, Noise } kind = Whole;
        // Five choices: whole file, a cut at any length (twice as likely), a mutated body, or a
        // random body. The last two keep the header.
        switch (input.Below(5)) {
        case 0:
            break;
        case 1:
        case 2:
            kind = Cut;
            bytes.truncate(qsizetype(input.Below(std::uint64_t(bytes.size()))));
            break;
        case 3:
            kind = Mutated;
            bytes = bytes.left(CompressedListFile::HeaderSize) + input.Mutate(bytes.mid(CompressedListFile::HeaderSize));
            break;
        default:
            kind = Noise;
            bytes = bytes.left(CompressedListFile::HeaderSize) + input.RandomBytes(2000);
            break;
        }
        if (input.OneIn(20))
            bytes[qsizetype(input.Below(9))] ^= 0x20; // magic in another case
        const qint64 limit = input.OneIn(5) ? qint64(input.Below(5000)) : CompressedListFile::DefaultMaxTextSize;

        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QByteArray inflated;
        const bool compressed = CompressedListFile::Read(device, inflated, limit);
        // Read must report compression exactly when the first 13 bytes form a header, so a file
        // cut shorter than that reads as plain.
        ASSERT_EQ(compressed, CompressedListFile::IsHeader(bytes.left(13))) << round;
        ASSERT_LE(inflated.size(), limit);
        if (!compressed) {
            // A file read as plain leaves the output empty.
            ASSERT_TRUE(inflated.isEmpty());
        } else if (kind == Whole) {
            // A whole stream must inflate to exactly the limit-length prefix of the text. For a
            // cut stream only a prefix of the text is required. Mutated and random bodies are
            // checked only against the size bound.
            ASSERT_EQ(inflated, text.left(qsizetype(limit))) << round;
        } else if (kind == Cut) {
            ASSERT_TRUE(text.startsWith(inflated)) << round;
        }

        // The loader reads the file as its header says.
        if (input.OneIn(10)) {
            const QString path = dir.filePath(QStringLiteral("f%1").arg(round));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            const TasFastFileLoader loader = TasFastFileLoader::FromFile(path);
            QByteArray content;
            // The reference reads the inflated content when the header matches and the raw bytes
            // otherwise, the same choice the loader must make.
            expectLoaderAgrees(loader, referenceParse(CompressedListFile::Read(path, content) ? content : bytes));
            if (::testing::Test::HasFatalFailure())
                FAIL() << "round " << round;
        }
    }
}

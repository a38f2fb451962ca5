/*
 * Builds the loader through one path: each factory sizes the table with BucketCountFor, passes
 * every name and value to add, then calls squeeze once the loader is complete. add turns "0" and
 * "1" into pool indices 0 and 1, which the constructor seeds, and appends any other value as a new
 * pool entry whose end offset goes into m_poolEnds. A lookup runs the other way: the table gives a
 * pool index, and PoolValue cuts the pool between the previous entry's end and this one's.
 * FromFile tries the compressed form first and reads the file as plain text only when that fails.
 */
#include "project/fastfileloader.h"

#include "project/compressedlistfile.h"
#include "project/keyvaluebyteparser.h"
#include "project/keyvaluelist.h"
#include "project/utf8key.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int MinBucketCount = 2017;
constexpr qint64 SmallListEntries = 10000;

} // namespace

TasFastFileLoader::TasFastFileLoader(int bucketCount)
    : m_table(bucketCount)
{
    // The pool starts as "0" and "1" back to back, with ends 1 and 2, so indices 0 and 1 exist
    // before any value is added and every "0" or "1" shares them.
    m_pool = QByteArrayLiteral("01");
    m_poolEnds = {1, 2};
}

int TasFastFileLoader::BucketCountFor(qint64 estimate)
{
    // Just above 10000 entries the formula gives only about 614 (10001 / (13.29 + 3)), so the
    // minimum still applies until the quotient passes 2016.
    if (estimate <= SmallListEntries)
        return MinBucketCount;
    const double e = double(estimate);
    // For 1,000,000 entries: 1e6 / (19.93 + 3) ≈ 43607.9, which rounds to 43608 buckets.
    const double exact = e / (std::log2(e) + 3.0);
    // Round half to even, independent of the FPU's rounding mode.
    double rounded = std::floor(exact);
    const double fraction = exact - rounded;
    // Only an exact half depends on parity: 2.5 stays 2 because 2 is even, while 3.5 becomes 4.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;
    // A computation that went wrong counts as no estimate.
    qint64 count = 0;
    // A NaN, infinite, negative or too large result leaves count at 0, which the next line turns
    // into MinBucketCount.
    if (std::isfinite(rounded) && rounded >= 0.0 && rounded <= double(std::numeric_limits<int>::max()))
        count = qint64(rounded);
    return count >= MinBucketCount ? int(count) : MinBucketCount;
}

void TasFastFileLoader::add(QByteArrayView name, QByteArrayView value)
{
    qint32 index;
    if (value == QByteArrayView("0")) {
        index = 0;
    } else if (value == QByteArrayView("1")) {
        index = 1;
    } else {
        // Once the pool holds the qint32 maximum of entries, any further value other than "0" or
        // "1" is dropped together with its key.
        if (m_poolEnds.size() >= size_t(std::numeric_limits<qint32>::max()))
            return;
        index = qint32(m_poolEnds.size());
        m_pool.append(value.data(), value.size());
        m_poolEnds.push_back(m_pool.size());
    }
    // When the name is already present the table keeps the first index, so a later value for that
    // name stays in the pool with no key leading to it.
    m_table.Add(name, index);
}

void TasFastFileLoader::squeeze()
{
    m_pool.squeeze();
    m_poolEnds.shrink_to_fit();
    m_table.Squeeze();
}

void TasFastFileLoader::parse(QByteArrayView text)
{
    TasKeyValueByteParser parser;
    const auto sink = [this](QByteArrayView name, QByteArrayView value) { add(name, value); };
    // The text is fed in ChunkSize slices, so the parser sees the same chunk boundaries as it
    // would for a file holding that text.
    for (qsizetype at = 0; at < text.size(); at += ChunkSize)
        parser.Feed(text.sliced(at, std::min<qsizetype>(ChunkSize, text.size() - at)), sink);
}

TasFastFileLoader TasFastFileLoader::FromLines(const QStringList& lines)
{
    TasFastFileLoader loader(BucketCountFor(lines.size()));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Here -1 means no "=" and 0 means an empty name; both lines are skipped, while "a=" is
        // kept and gives a an empty value.
        if (eq <= 0)
            continue;
        const TasUtf8Key name(QStringView(line).first(eq));
        const TasUtf8Key value(QStringView(line).sliced(eq + 1));
        loader.add(name.View(), value.View());
    }
    loader.squeeze();
    return loader;
}

TasFastFileLoader TasFastFileLoader::FromList(const TasKeyValueList& list)
{
    TasFastFileLoader loader(BucketCountFor(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = list.Name(i);
        if (name.isEmpty())
            continue;
        const QString value = list.ValueAt(i);
        const TasUtf8Key nameBytes(name);
        const TasUtf8Key valueBytes(value);
        loader.add(nameBytes.View(), valueBytes.View());
    }
    loader.squeeze();
    return loader;
}

TasFastFileLoader TasFastFileLoader::FromText(QByteArrayView text, qint64 estimate)
{
    TasFastFileLoader loader(BucketCountFor(estimate));
    loader.parse(text);
    loader.squeeze();
    return loader;
}

TasFastFileLoader TasFastFileLoader::FromFile(const QString& path)
{
    QByteArray text;
    // The estimate is the inflated size at BytesPerEntry bytes each, e.g. 5,000,000 bytes give
    // 100,000 entries.
    if (CompressedListFile::Read(path, text))
        return FromText(text, text.size() / BytesPerEntry);

    QFile file(path);
    // An unreadable file still gives a usable loader: empty, with the smallest table.
    if (!file.open(QIODevice::ReadOnly))
        return TasFastFileLoader(MinBucketCount);
    return FromDevice(file);
}

TasFastFileLoader TasFastFileLoader::FromDevice(QIODevice& device, QString* error)
{
    // Nothing is known of a plain text's entries before it is read: the
    // smallest table.
    TasFastFileLoader loader(MinBucketCount);
    TasKeyValueByteParser parser;
    const auto sink = [&loader](QByteArrayView name, QByteArrayView value) { loader.add(name, value); };
    QByteArray chunk(qsizetype(ChunkSize), Qt::Uninitialized);
    for (;;) {
        const qint64 got = device.read(chunk.data(), ChunkSize);
        // A negative count is a read error and sets *error only when a pointer was passed; a count
        // of 0 just ends the loop.
        if (got < 0 && error)
            *error = device.errorString();
        if (got <= 0)
            break;
        parser.Feed(QByteArrayView(chunk.constData(), got), sink);
        // A file ends with its first short chunk; a stream goes on until it
        // says it has ended.
        if (got < ChunkSize && !device.isSequential())
            break;
    }
    loader.squeeze();
    return loader;
}

QByteArrayView TasFastFileLoader::PoolValue(int index) const
{
    if (index < 0 || size_t(index) >= m_poolEnds.size())
        return {};
    // Entry 0 starts at 0, every other entry at the previous entry's end: with pool "01abc" and
    // ends {1, 2, 5}, index 2 covers bytes 2 to 5, "abc".
    const qsizetype begin = index == 0 ? 0 : m_poolEnds[size_t(index) - 1];
    return QByteArrayView(m_pool.constData() + begin, m_poolEnds[size_t(index)] - begin);
}

QByteArrayView TasFastFileLoader::GetBytes(QByteArrayView name) const
{
    qint32 index = -1;
    if (!m_table.Find(name, index))
        return {};
    return PoolValue(index);
}

QString TasFastFileLoader::Get(const QString& name) const
{
    const TasUtf8Key key(name);
    qint32 index = -1;
    if (!m_table.Find(key.View(), index))
        return QString();
    // Indices 0 and 1 return fixed texts without decoding the pool.
    if (index == 0)
        return QStringLiteral("0");
    if (index == 1)
        return QStringLiteral("1");
    return QString::fromUtf8(PoolValue(index));
}

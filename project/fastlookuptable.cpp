#include "project/fastlookuptable.h"

#include "project/utf8key.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool isAsciiAlnum(uchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uchar foldAscii(uchar c)
{
    return (c >= 'A' && c <= 'Z') ? uchar(c + 32) : c;
}

} // namespace

TasFastLookupTable::TasFastLookupTable(int bucketCount)
    : m_buckets(size_t(std::max(bucketCount, 1)))
{
}

quint32 TasFastLookupTable::KeyHash(QByteArrayView key)
{
    quint32 h = 0;
    const qsizetype m = key.size();
    for (qsizetype i = 0; i < m; ++i) {
        uchar c = uchar(key[i]);
        if (!isAsciiAlnum(c))
            continue;
        c = foldAscii(c);
        // r counts the bytes from this one to the end, skipped bytes included.
        const qsizetype r = m - i;
        if (r % 2 == 0)
            h ^= (h << 7) ^ quint32(c) ^ (h >> 3);
        else
            h ^= ~((h << 11) ^ quint32(c) ^ (h >> 5));
    }
    return h;
}

int TasFastLookupTable::BucketOf(QByteArrayView key) const
{
    return int(bucketIndex(KeyHash(key)));
}

int TasFastLookupTable::CompareKeys(QByteArrayView a, QByteArrayView b)
{
    // Pure ASCII keys, by far the common case, compare byte-wise. As soon as
    // a byte above 0x7F is reached the whole keys go through Unicode folding,
    // because some non-ASCII letters fold onto ASCII ones; the ASCII shortcut
    // gives the same order as that folding whenever it decides.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    // Keys of one family share long prefixes, usually in the same case: skip
    // identical ASCII words first.
    constexpr quint64 HighBits = 0x8080808080808080ull;
    while (i + 8 <= n) {
        quint64 wa;
        quint64 wb;
        std::memcpy(&wa, a.data() + i, 8);
        std::memcpy(&wb, b.data() + i, 8);
        if (wa != wb || ((wa | wb) & HighBits) != 0)
            break;
        i += 8;
    }
    for (; i < n; ++i) {
        const uchar ca = uchar(a[i]);
        const uchar cb = uchar(b[i]);
        if (ca >= 0x80 || cb >= 0x80)
            return QString::compare(QString::fromUtf8(a), QString::fromUtf8(b), Qt::CaseInsensitive);
        if (ca != cb) {
            const int d = int(foldAscii(ca)) - int(foldAscii(cb));
            if (d != 0)
                return d;
        }
    }
    if (a.size() == b.size())
        return 0;
    const QByteArrayView rest = a.size() > n ? a.sliced(n) : b.sliced(n);
    for (const char c : rest) {
        if (uchar(c) >= 0x80)
            return QString::compare(QString::fromUtf8(a), QString::fromUtf8(b), Qt::CaseInsensitive);
    }
    return a.size() < b.size() ? -1 : 1;
}

size_t TasFastLookupTable::search(const Bucket& bucket, quint32 hash, QByteArrayView key, bool& found)
{
    // Keys within a bucket are unique, so an equal entry ends the search.
    size_t low = 0;
    size_t high = bucket.hashes.size();
    const quint32* const hashes = bucket.hashes.data();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        int cmp;
        if (hashes[middle] != hash)
            cmp = hashes[middle] < hash ? -1 : 1;
        else
            cmp = CompareKeys(keyOf(bucket, bucket.entries[middle]), key);
        if (cmp < 0) {
            low = middle + 1;
        } else if (cmp > 0) {
            high = middle;
        } else {
            found = true;
            return middle;
        }
    }
    found = false;
    return low;
}

qint32 TasFastLookupTable::Add(QByteArrayView key, qint32 value)
{
    const quint32 hash = KeyHash(key);
    Bucket& bucket = m_buckets[bucketIndex(hash)];
    bool found = false;
    const size_t at = search(bucket, hash, key, found);
    if (found)
        return bucket.entries[at].value;
    // A bucket's keys are addressed by 32-bit offsets; a key that does not
    // fit any more is not stored.
    if (quint64(bucket.keys.size()) + quint64(key.size()) > std::numeric_limits<quint32>::max())
        return value;
    const Entry entry{quint32(bucket.keys.size()), quint32(key.size()), value};
    bucket.keys.append(key.data(), key.size());
    bucket.hashes.insert(bucket.hashes.begin() + qsizetype(at), hash);
    bucket.entries.insert(bucket.entries.begin() + qsizetype(at), entry);
    ++m_entryCount;
    return value;
}

qint32 TasFastLookupTable::Add(QStringView key, qint32 value)
{
    const TasUtf8Key bytes(key);
    return Add(bytes.View(), value);
}

bool TasFastLookupTable::Find(QByteArrayView key, qint32& value) const
{
    const quint32 hash = KeyHash(key);
    const Bucket& bucket = m_buckets[bucketIndex(hash)];
    bool found = false;
    const size_t at = search(bucket, hash, key, found);
    if (found)
        value = bucket.entries[at].value;
    return found;
}

bool TasFastLookupTable::Find(QStringView key, qint32& value) const
{
    const TasUtf8Key bytes(key);
    return Find(bytes.View(), value);
}

void TasFastLookupTable::Clear()
{
    for (Bucket& bucket : m_buckets)
        bucket = Bucket();
    m_entryCount = 0;
}

void TasFastLookupTable::Squeeze()
{
    for (Bucket& bucket : m_buckets) {
        bucket.hashes.shrink_to_fit();
        bucket.entries.shrink_to_fit();
        bucket.keys.squeeze();
    }
}

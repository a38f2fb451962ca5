#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// Hashed table from text keys to 32-bit values. A key's bucket comes from
// KeyHash; each bucket is a sorted list without duplicates, so a lookup is
// one hash and a binary search in a short list. Keys are stored as UTF-8
// bytes, owned by the table. Keys that differ only in letter case are the
// same key (beyond ASCII, two letters that fold together but take different
// numbers of bytes stay different keys, as their hashes differ); the first
// value added for a key stays.
//
// Within a bucket the order is by the key's full 32-bit hash, then by the
// case-insensitive text (CompareKeys). The hash folds case itself, so the
// order still ignores letter case, and most steps of a search compare two
// numbers instead of two texts.
class TasFastLookupTable final {
public:
    // A table of bucketCount buckets (at least 1), all empty.
    explicit TasFastLookupTable(int bucketCount);

    // Inserts key with value unless the key is already present. Returns the
    // value the key holds afterwards: value when it was inserted, else the
    // value stored first.
    qint32 Add(QByteArrayView key, qint32 value);
    qint32 Add(QStringView key, qint32 value);

    // True and the key's value when the key is present; false leaves value
    // unchanged.
    bool Find(QByteArrayView key, qint32& value) const;
    bool Find(QStringView key, qint32& value) const;

    void Clear();
    // Gives back the memory held in reserve for further keys; for a table
    // that is complete.
    void Squeeze();

    int EntryCount() const { return m_entryCount; }
    int BucketCount() const { return int(m_buckets.size()); }

    // Bucket hash of a key: only ASCII letters and digits take part, letters
    // folded to lower case; the mixing step alternates with the parity of the
    // number of bytes from the byte to the end of the key.
    static quint32 KeyHash(QByteArrayView key);
    int BucketOf(QByteArrayView key) const;

    // Order of keys within a bucket: case-insensitive, ASCII letters folded
    // byte-wise, other text by Unicode simple case folding. Negative, zero or
    // positive like strcmp.
    static int CompareKeys(QByteArrayView a, QByteArrayView b);

private:
    // A bucket keeps its keys' hashes, and their bytes, next to each other,
    // so that a search touches few pieces of memory: mostly the hashes.
    struct Entry {
        quint32 offset; // into the bucket's keys
        quint32 length;
        qint32 value;
    };
    struct Bucket {
        std::vector<quint32> hashes; // KeyHash of entry i, ascending
        std::vector<Entry> entries; // sorted by hash, then key
        QByteArray keys;
    };

    static QByteArrayView keyOf(const Bucket& bucket, const Entry& entry)
    {
        return {bucket.keys.constData() + entry.offset, qsizetype(entry.length)};
    }
    size_t bucketIndex(quint32 hash) const { return (hash & 0x7FFFFFFFu) % m_buckets.size(); }
    // Index of the entry equal to key (found), else of the first one above it.
    static size_t search(const Bucket& bucket, quint32 hash, QByteArrayView key, bool& found);

    std::vector<Bucket> m_buckets;
    int m_entryCount = 0;
};

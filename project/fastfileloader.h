#pragma once

#include "project/fastlookuptable.h"
#include "project/keyvaluereader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;
class TasKeyValueList;

// Read-only key-value list for fetching many keys by name: each value is
// kept once in a value pool, each key in a hashed lookup table that points
// into the pool. The values "0" and "1" share the first two pool entries;
// every other value is appended, even when the same text is already there.
// When a key occurs more than once, the first occurrence wins. Built once by
// one of the factories; they never fail, at worst the loader is empty. The
// loader owns copies of every key and value; it can be moved, not copied.
class TasFastFileLoader final : public TasKeyValueReader {
public:
    TasFastFileLoader(TasFastFileLoader&&) = default;
    TasFastFileLoader& operator=(TasFastFileLoader&&) = default;
    TasFastFileLoader(const TasFastFileLoader&) = delete;
    TasFastFileLoader& operator=(const TasFastFileLoader&) = delete;

    // Chunk size of the file parser.
    static constexpr qint64 ChunkSize = 2 * 1024 * 1024;
    // Bytes per entry assumed when a file's size gives the entry estimate.
    static constexpr qint64 BytesPerEntry = 50;

    // From the lines of a list in memory: a line without "=" or with an empty
    // name before it is skipped.
    static TasFastFileLoader FromLines(const QStringList& lines);
    // From a key-value list in memory, its lines in order.
    static TasFastFileLoader FromList(const TasKeyValueList& list);
    // From a file, compressed (CompressedListFile, inflated into memory) or
    // plain, through the byte parser (TasKeyValueByteParser) in chunks of
    // ChunkSize bytes. A compressed file's table is sized from its text at
    // BytesPerEntry bytes per entry, a plain file's is the smallest. A
    // missing or unreadable file gives an empty loader; a read error ends the
    // parse and keeps what was read before it.
    static TasFastFileLoader FromFile(const QString& path);
    // From an open device, plain text, through the byte parser in chunks of
    // ChunkSize bytes, with the smallest table. A file ends with its first
    // chunk shorter than ChunkSize, a sequential device when a read gives
    // nothing. A read error ends the parse: what was read before it stays,
    // and *error tells what failed.
    static TasFastFileLoader FromDevice(QIODevice& device, QString* error = nullptr);
    // The byte parser over a text in memory, as over a file of that text;
    // estimate sizes the lookup table (see BucketCountFor).
    static TasFastFileLoader FromText(QByteArrayView text, qint64 estimate);

    // Lookup-table size for an estimated number of entries e: 2017 up to
    // 10000 entries, else e / (log2 e + 3) rounded half to even when that is
    // above 2016.
    static int BucketCountFor(qint64 estimate);

    // The value of name, or the empty text when the key is absent.
    QString Get(const QString& name) const override;
    // The value's bytes (UTF-8), without a copy: valid while the loader
    // lives. Null when the key is absent.
    QByteArrayView GetBytes(QByteArrayView name) const;

    // Number of distinct keys.
    int EntryCount() const { return m_table.EntryCount(); }
    int KeyCount() const override { return EntryCount(); }
    int BucketCount() const { return m_table.BucketCount(); }
    // The value pool, reachable or not; an index outside gives a null view.
    int PoolCount() const { return int(m_poolEnds.size()); }
    QByteArrayView PoolValue(int index) const;

private:
    explicit TasFastFileLoader(int bucketCount);
    void add(QByteArrayView name, QByteArrayView value);
    void parse(QByteArrayView text);
    // The loader is complete: gives back the memory kept for growth.
    void squeeze();

    QByteArray m_pool; // the pool's texts back to back
    std::vector<qsizetype> m_poolEnds; // end of pool entry i in m_pool
    TasFastLookupTable m_table; // key -> pool index
};

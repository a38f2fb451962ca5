/*
 * Writes a single-image GIF89a file: a fixed 256-entry global colour table padded with black, one
 * image descriptor covering the whole picture, then the indices compressed by LZW. Encode keeps a
 * dictionary keyed by prefix code and next byte, and hands each emitted code to CodeWriter.
 * CodeWriter packs codes of growing width into bytes and, when the image ends, splits them into
 * length-prefixed sub-blocks.
 */
#include "tools/gifencoder.h"

#include <QHash>

namespace GifEncoder {

namespace {

// Little-endian 16-bit value, the way every GIF size and position is stored.
void word(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Codes go out least significant bit first, in sub-blocks of 255 bytes.
class CodeWriter {
public:
    void Write(int code, int size)
    {
        // m_count stays below 8 between calls and codes have at most 12 bits, so the shift reaches
        // at most bit 19 and fits in 32 bits.
        m_bits |= quint32(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            m_bytes.append(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }

    // Flushes a partial last byte padded with zero bits, then writes each run of up to 255 bytes
    // behind its length. For example, 600 bytes become blocks of 255, 255 and 90, followed by a
    // zero-length terminator.
    void Finish(QByteArray& out)
    {
        if (m_count > 0)
            m_bytes.append(char(m_bits & 0xff));
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, m_bytes.size() - at);
            out.append(char(n));
            out.append(m_bytes.constData() + at, n);
        }
        out.append(char(0));
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

} // namespace

QByteArray Encode(int width, int height, const QList<quint32>& palette, const QByteArray& indices)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || palette.size() > 256
        || indices.size() != qsizetype(width) * height)
        return QByteArray();
    QByteArray out("GIF89a");
    word(out, width);
    word(out, height);
    out.append(char(0xF7)); // a global table of 256 colours, 8 bits each
    out.append(char(0)); // background colour
    out.append(char(0)); // pixel aspect ratio
    for (int i = 0; i < 256; ++i) {
        const quint32 rgb = i < palette.size() ? palette[i] : 0;
        out.append(char((rgb >> 16) & 0xff));
        out.append(char((rgb >> 8) & 0xff));
        out.append(char(rgb & 0xff));
    }
    out.append(',');
    word(out, 0);
    word(out, 0);
    word(out, width);
    word(out, height);
    out.append(char(0)); // no local table, not interlaced

    constexpr int RootBits = 8;
    constexpr int Clear = 1 << RootBits;
    constexpr int End = Clear + 1;
    out.append(char(RootBits));
    CodeWriter codes;
    QHash<quint32, int> table;
    int codeSize = RootBits + 1;
    int maxCode = End;
    codes.Write(Clear, codeSize);
    const auto* pixels = reinterpret_cast<const uchar*>(indices.constData());
    // The size check above guarantees at least one byte, so reading pixels[0] is in range.
    int current = pixels[0];
    for (qsizetype i = 1; i < indices.size(); ++i) {
        const int next = pixels[i];
        // Codes stay below 4096 and next is below 256, so each prefix and byte pair gets a
        // distinct key.
        const quint32 key = (quint32(current) << 8) | quint32(next);
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            current = found.value();
            continue;
        }
        codes.Write(current, codeSize);
        table.insert(key, ++maxCode);
        // The first new entry is 258; when entries reach 512 the code width goes from 9 to 10
        // bits, and it never grows past 12.
        if (maxCode >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        // At 4095 the 12-bit table is full. A clear code written at 12 bits tells the reader to
        // reset, and both sides start again at 9 bits with 258 as the next entry.
        if (maxCode == 4095) {
            codes.Write(Clear, codeSize);
            table.clear();
            codeSize = RootBits + 1;
            maxCode = End;
        }
        current = next;
    }
    codes.Write(current, codeSize);
    // The reader adds a code for the last one written: its size may grow.
    if (maxCode + 1 >= (1 << codeSize) && codeSize < 12)
        ++codeSize;
    codes.Write(End, codeSize);
    codes.Finish(out);
    out.append(';');
    return out;
}

} // namespace GifEncoder

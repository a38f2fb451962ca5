#include "project/compressedlistfile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>

namespace CompressedListFile {

namespace {

constexpr qint64 MagicSize = 9;
constexpr qint64 CheckedSize = 13; // magic and version
constexpr qint64 SkippedSize = 4;
constexpr int Step = 32 * 1024;

// Inflates the zlib stream from the device into text in 32 KiB steps until
// the stream ends, fails, the input runs out or text reaches maxTextSize.
void inflateInto(QIODevice& device, QByteArray& text, qint64 maxTextSize)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return;
    std::array<Bytef, Step> input {};
    std::array<Bytef, Step> output {};
    // After a call that filled the whole output step, zlib may hold more
    // output without needing input, so it is called again before reading.
    bool outputFull = false;
    bool done = false;
    while (!done) {
        if (stream.avail_in == 0 && !outputFull) {
            const qint64 got = device.read(reinterpret_cast<char*>(input.data()), Step);
            if (got <= 0)
                break; // cut stream or read error: keep what is there
            stream.next_in = input.data();
            stream.avail_in = uInt(got);
        }
        stream.next_out = output.data();
        stream.avail_out = uInt(Step);
        const int status = inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = Step - qint64(stream.avail_out);
        const qint64 room = maxTextSize - text.size();
        text.append(reinterpret_cast<const char*>(output.data()), qsizetype(std::min(produced, room)));
        if (produced > room)
            break;
        outputFull = stream.avail_out == 0;
        switch (status) {
        case Z_OK:
            break;
        case Z_BUF_ERROR:
            // No progress although input was there: the stream cannot go on.
            done = stream.avail_in != 0;
            break;
        default: // Z_STREAM_END, or a damaged stream
            done = true;
            break;
        }
    }
    inflateEnd(&stream);
}

} // namespace

bool IsHeader(const QByteArray& first13)
{
    if (first13.size() < CheckedSize || !first13.startsWith(QByteArrayView("QUORVANTA")))
        return false;
    const qint32 version = qFromLittleEndian<qint32>(first13.constData() + MagicSize);
    return version <= MaxVersion;
}

bool Read(QIODevice& device, QByteArray& text, qint64 maxTextSize)
{
    text.clear();
    if (!IsHeader(device.read(CheckedSize)))
        return false;
    device.read(SkippedSize);
    inflateInto(device, text, maxTextSize);
    return true;
}

bool Read(const QString& path, QByteArray& text, qint64 maxTextSize)
{
    text.clear();
    if (!QFileInfo::exists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return Read(file, text, maxTextSize);
}

} // namespace CompressedListFile

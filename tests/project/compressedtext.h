#pragma once

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace pmtest {

// A compressed key-value list file's bytes: magic, version, 4 skipped bytes
// and the zlib stream of text.
inline QByteArray CompressedListBytes(const QByteArray& text, qint32 version = 1012,
                                      const QByteArray& magic = QByteArrayLiteral("QUORVANTA"))
{
    QByteArray bytes = magic;
    char number[4];
    qToLittleEndian<qint32>(version, number);
    bytes.append(number, 4);
    bytes.append("\xDE\xAD\xBE\xEF", 4);
    uLongf size = compressBound(uLong(text.size()));
    QByteArray stream(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(text.constData()),
              uLong(text.size()), Z_BEST_SPEED);
    stream.truncate(qsizetype(size));
    return bytes + stream;
}

} // namespace pmtest

#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Reader of compressed key-value list files: the 9 letters "QUORVANTA", a
// signed 32-bit little-endian format version of at most 1012, 4 bytes that
// are skipped, then a zlib stream holding the list's text. The program only
// reads this form. The text is inflated into memory; no temporary file is
// written.
namespace CompressedListFile {

constexpr qint64 HeaderSize = 17;
constexpr qint32 MaxVersion = 1012;
// Inflation stops here as if the stream were damaged, so that a small file
// cannot claim all memory.
constexpr qint64 DefaultMaxTextSize = qint64(1) << 30;

// True when the 13 bytes are the magic and a version this reader accepts.
bool IsHeader(const QByteArray& first13);

// False, with text empty, when the file does not exist, cannot be read or
// does not start with an accepted header: it is then a plain file. True
// otherwise, with text holding whatever could be inflated: a damaged or cut
// stream keeps the text inflated before the damage, and a stream that cannot
// be inflated at all gives an empty text.
bool Read(const QString& path, QByteArray& text, qint64 maxTextSize = DefaultMaxTextSize);
// The same on an open device, reading from its current position.
bool Read(QIODevice& device, QByteArray& text, qint64 maxTextSize = DefaultMaxTextSize);

} // namespace CompressedListFile

#pragma once

#include <QByteArray>
#include <QList>

// A GIF89a file of one picture of palette indices (the screenshot tool's
// GIF format; Qt reads GIF but does not write it). The palette
// holds at most 256 colours as 0xRRGGBB; indices holds width * height
// bytes, row by row. LZW with 8-bit roots, codes of up to 12 bits and a
// clear code when the table is full. Empty when the sizes do not fit.
namespace GifEncoder {
QByteArray Encode(int width, int height, const QList<quint32>& palette, const QByteArray& indices);
} // namespace GifEncoder

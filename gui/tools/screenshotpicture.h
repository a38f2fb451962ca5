#pragma once

#include "tools/screenshotrules.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

class QWidget;

// The screenshot tool's pictures: the whole virtual desktop,
// the part a capture type cuts from it, the caption strip under it and the
// encoded file. Main thread.
namespace ScreenshotPicture {

// The virtual desktop's geometry now, with a window's frame and client
// area (a null window: empty rectangles, so window types take the desktop).
ScreenshotRules::Geometry CurrentGeometry(const QWidget* window);
// Every monitor copied into one 24-bit picture, from the desktop's left
// and top.
QImage GrabDesktop(const ScreenshotRules::Geometry& geometry);
// The part of the desktop picture a capture type takes.
QImage Cut(const QImage& desktop, int captureType, const ScreenshotRules::Geometry& geometry);
// The picture with the caption lines under it: each line as high as "{}"
// in the caption font, drawn from the left edge on the caption colour.
QImage WithCaption(const QImage& picture, const QStringList& lines, const TasScreenshotTarget& target);
// The picture in the target's format: GIF (at most 256 colours: the exact
// ones, else a colour cube with error diffusion), PNG, JPEG at quality 80
// or BMP. Empty for any other format.
QByteArray Encode(const QImage& picture, int fileFormat);

} // namespace ScreenshotPicture

/*
 * Builds the screenshot tool's pictures from Qt's screens. CurrentGeometry records each monitor,
 * their union as the desktop, and a window's frame and client rectangles. GrabDesktop paints every
 * screen into one image placed relative to that desktop. Cut and WithCaption then shape the
 * picture, and Encode turns it into file bytes. The caller uses them in that order: geometry,
 * grab, cut, caption, encode.
 */
#include "gui/tools/screenshotpicture.h"

#include "tools/gifencoder.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace ScreenshotPicture {

namespace {

// Bits above the third byte are ignored; 0xff gives pure red (255,0,0) and 0xff0000 pure blue.
QColor fromRgbNumber(qint32 value)
{
    // Stored as the program stores colours: red in the low byte.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// An empty family name keeps the application font whole, so size and style flags then have no
// effect; a size of 0 or less keeps the application's point size.
QFont captionFont(const TasScreenshotTarget& t)
{
    QFont font = QGuiApplication::font();
    if (!t.MessageFont.name.isEmpty()) {
        font.setFamily(t.MessageFont.name);
        if (t.MessageFont.size > 0)
            font.setPointSize(t.MessageFont.size);
        font.setBold(t.MessageFont.bold);
        font.setItalic(t.MessageFont.italic);
        font.setUnderline(t.MessageFont.underline);
        font.setStrikeOut(t.MessageFont.strikeout);
    }
    return font;
}

} // namespace

ScreenshotRules::Geometry CurrentGeometry(const QWidget* window)
{
    // Desktop starts as a null rectangle, and uniting with it yields the first screen's rectangle;
    // screens at 0,0 1920x1080 and 1920,0 1280x1024 give a desktop of 0,0 3200x1080.
    ScreenshotRules::Geometry g;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        g.Monitors << screen->geometry();
        g.Desktop = g.Desktop.united(screen->geometry());
    }
    if (window) {
        g.WindowFrame = window->frameGeometry();
        g.WindowClient = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    }
    return g;
}

QImage GrabDesktop(const ScreenshotRules::Geometry& geometry)
{
    QImage desktop(geometry.Desktop.size(), QImage::Format_RGB888);
    // Black fills areas no monitor covers, such as rows 1024 to 1079 right of x 1920 in that
    // example, and any screen whose grab comes back null.
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        const QRect bounds = screen->geometry();
        const QPixmap shot = screen->grabWindow(0);
        if (!shot.isNull())
            painter.drawPixmap(QRect(bounds.topLeft() - geometry.Desktop.topLeft(), bounds.size()), shot);
    }
    painter.end();
    return desktop;
}

QImage Cut(const QImage& desktop, int captureType, const ScreenshotRules::Geometry& geometry)
{
    // QImage::copy fills any part of the rectangle outside the image with zero pixels.
    return desktop.copy(ScreenshotRules::CaptureRect(captureType, geometry));
}

QImage WithCaption(const QImage& picture, const QStringList& lines, const TasScreenshotTarget& target)
{
    if (lines.isEmpty())
        return picture;
    const QFont font = captionFont(target);
    const int lineHeight = QFontMetrics(font).boundingRect(QStringLiteral("{}")).height();
    // One strip per line below the picture: 800x600 with two lines of height 18 gives 800x636,
    // text at y 600 and 618.
    QImage out(picture.width(), picture.height() + lineHeight * int(lines.size()), QImage::Format_RGB888);
    // The whole image is filled with the caption colour first; the picture then covers the top.
    out.fill(fromRgbNumber(target.MessageColor));
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    painter.setFont(font);
    painter.setPen(fromRgbNumber(target.MessageFont.color));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(0, picture.height() + i * lineHeight, out.width(), lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[i]);
    painter.end();
    return out;
}

QByteArray Encode(const QImage& picture, int fileFormat)
{
    if (fileFormat == TasScreenshotTarget::Gif) {
        // At most 256 colours: the exact ones, else Qt's colour cube with
        // error diffusion.
        const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        QList<quint32> palette;
        const QList<QRgb> table = indexed.colorTable();
        for (const QRgb rgb : table)
            palette << (rgb & 0xffffff);
        QByteArray indices;
        indices.reserve(qsizetype(indexed.width()) * indexed.height());
        for (int y = 0; y < indexed.height(); ++y)
            indices.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), indexed.width());
        return GifEncoder::Encode(indexed.width(), indexed.height(), palette, indices);
    }
    const QString extension = ScreenshotRules::Extension(fileFormat);
    if (extension.isEmpty())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, extension.toLatin1());
    if (fileFormat == TasScreenshotTarget::Jpeg)
        writer.setQuality(80);
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB888)))
        return QByteArray();
    return bytes;
}

} // namespace ScreenshotPicture

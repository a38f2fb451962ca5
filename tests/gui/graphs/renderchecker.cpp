/*
 * Decides whether a rendered picture matches its stored control PNG. Both images are first
 * converted to RGB32 so that any source format compares per channel. The control path is built
 * from the PARAMORA_SOURCE_DIR environment variable. A mismatch returns false with a report, and
 * when PARAMORA_SCREENSHOT_DIR is set it also saves the rendered image and a red-on-white map of
 * the differing pixels next to each other.
 */
#include "renderchecker.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace {

// Reads an environment variable as a local 8-bit string. An unset variable gives an empty string,
// and QDir treats an empty path as the current directory.
QString folder(const char* variable)
{
    return QString::fromLocal8Bit(qgetenv(variable));
}

} // namespace

bool TasRenderChecker::Matches(const QImage& rendered, const QString& name, QString* report)
{
    // With PARAMORA_SOURCE_DIR unset, the control path resolves relative to the working directory.
    const QString control = QDir(folder("PARAMORA_SOURCE_DIR")).filePath(QStringLiteral("tests/gui/graphs/control/") + name + QStringLiteral(".png"));
    const QImage image = rendered.convertToFormat(QImage::Format_RGB32);
    // Update mode returns before any comparison, so a missing or outdated control image never
    // fails a test while control images are being written.
    if (qgetenv("PARAMORA_UPDATE_CONTROL_IMAGES") == "1") {
        QDir().mkpath(QFileInfo(control).path());
        image.save(control);
        return true;
    }
    // A missing or unreadable control file loads as a null QImage, and converting a null image
    // leaves it null, which the next check catches.
    const QImage expected = QImage(control).convertToFormat(QImage::Format_RGB32);
    // The report pointer is written without a null check on every failing path, so callers must
    // always pass one.
    if (expected.isNull()) {
        *report = QStringLiteral("no control image ") + control;
        return false;
    }
    if (expected.size() != image.size()) {
        *report = QStringLiteral("size %1x%2, control %3x%4")
                      .arg(image.width()).arg(image.height()).arg(expected.width()).arg(expected.height());
        return false;
    }
    QImage difference(image.size(), QImage::Format_RGB32);
    difference.fill(Qt::white);
    qint64 mismatched = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // d is the largest of the three channel differences. For example, (100,100,100)
            // against (150,120,90) gives 50, 20 and 10, so d is 50, which is above 40, and the
            // pixel counts as mismatched.
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (d > ChannelTolerance) {
                ++mismatched;
                difference.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    // For a 360×240 image (86,400 pixels) with MismatchShare 0.03, up to 2,592 differing pixels
    // still match.
    const double share = double(mismatched) / (double(image.width()) * image.height());
    if (share <= MismatchShare)
        return true;
    const QString out = folder("PARAMORA_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        image.save(QDir(out).filePath(name + QStringLiteral("-rendered.png")));
        difference.save(QDir(out).filePath(name + QStringLiteral("-difference.png")));
    }
    *report = QStringLiteral("%1 % of the pixels differ from %2").arg(share * 100, 0, 'f', 2).arg(control);
    return false;
}

#pragma once

#include <QImage>
#include <QString>

// Compares a rendered image with a control image kept beside the tests
// (tests/gui/graphs/control/<name>.png) within a tolerance: a pixel counts
// as different when a colour channel differs by more than ChannelTolerance,
// and the images match when at most MismatchShare of the pixels differ
// (fonts are drawn a little differently from one machine to the next).
// On a mismatch the rendered and difference images are kept under the
// screenshot folder. With PARAMORA_UPDATE_CONTROL_IMAGES=1 the control
// image is written instead.
class TasRenderChecker final {
public:
    static constexpr int ChannelTolerance = 40;
    static constexpr double MismatchShare = 0.03;

    // True when image matches; report tells why not.
    static bool Matches(const QImage& image, const QString& name, QString* report);
};

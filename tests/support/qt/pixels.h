#pragma once
// Counting the pixels of a picture, for tests that look at what a view drew.

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace sparvel::test_support {

// Pixels within `tolerance` of the colour (r, g, b) on each channel.
inline int countColour(const QImage& img, int r, int g, int b, int tolerance = 40) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - r) < tolerance && std::abs(c.green() - g) < tolerance &&
                std::abs(c.blue() - b) < tolerance)
                ++n;
        }
    return n;
}

} // namespace sparvel::test_support

#pragma once
// Pixel counts of a window's picture, for tests that check what a view drew.

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace sparvel::testing {

// Pixels within 40 of the colour (r, g, b) in each component.
inline int countColour(const QImage& img, int r, int g, int b) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 &&
                std::abs(c.blue() - b) < 40)
                ++n;
        }
    return n;
}

} // namespace sparvel::testing

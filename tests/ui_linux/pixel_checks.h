// SPDX-License-Identifier: MIT
// Reading pictures the way a person would: is there colour in it, or only grey.
#pragma once

#include <QColor>
#include <QImage>

namespace sorvane::test {

// Pixels that are visible and clearly coloured, not grey.
inline int colouredPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 128 && pixel.hsvSaturation() > 100) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// Whether a small icon's outline reads on a panel of a given colour. The icon is laid over the
// panel; the pixels that stand out from it (a contrast ratio of at least 3, the least asked of
// graphics a user must make out) must reach to within `slack` pixels of each side of the
// icon's own shape. An outline that melts into the panel leaves a side, or the whole icon,
// short of that.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvane::test {

inline double relativeLuminance(double r, double g, double b) {
    const auto linear = [](double channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// `argb`: size x size pixels, 0xAARRGGBB with straight alpha, row by row. `panel`: 0xRRGGBB.
// Empty when the outline reads, else what falls short.
inline std::string outlineShortfall(const std::vector<std::uint32_t>& argb, int size,
                                    std::uint32_t panel, int slack = 1) {
    const auto channel = [](std::uint32_t colour, int shift) {
        return static_cast<double>((colour >> shift) & 0xFF);
    };
    const double panelLight =
        relativeLuminance(channel(panel, 16), channel(panel, 8), channel(panel, 0));
    int shape[4] = {size, size, -1, -1};  // left, top, right, bottom
    int seen[4] = {size, size, -1, -1};
    const auto widen = [](int(&box)[4], int x, int y) {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t pixel =
                argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                     static_cast<std::size_t>(x)];
            const double alpha = channel(pixel, 24) / 255.0;
            if (alpha >= 0.5) {
                widen(shape, x, y);
            }
            double over[3];
            for (int i = 0; i < 3; ++i) {
                const int shift = 16 - 8 * i;
                over[i] = alpha * channel(pixel, shift) + (1 - alpha) * channel(panel, shift);
            }
            const double light = relativeLuminance(over[0], over[1], over[2]);
            const double ratio =
                (std::max(light, panelLight) + 0.05) / (std::min(light, panelLight) + 0.05);
            if (ratio >= 3.0) {
                widen(seen, x, y);
            }
        }
    }
    if (shape[2] < 0) {
        return "the icon is empty";
    }
    if (seen[2] < 0) {
        return "nothing of the icon stands out";
    }
    const char* sides[4] = {"left", "top", "right", "bottom"};
    std::string shortfall;
    for (int i = 0; i < 4; ++i) {
        if (std::abs(seen[i] - shape[i]) > slack) {
            shortfall += std::string(shortfall.empty() ? "" : ", ") + sides[i] + " side " +
                         std::to_string(std::abs(seen[i] - shape[i])) + " px short";
        }
    }
    return shortfall;
}

}  // namespace sorvane::test

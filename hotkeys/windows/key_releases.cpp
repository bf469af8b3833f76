// SPDX-License-Identifier: MIT
#include "hotkeys/windows/key_releases.h"

namespace sorvane {

namespace {

// Works out which key-up events let go of the given keys, without sending them. plannedReleases
// keeps the order of the input and splits generic Ctrl and Alt into their left and right keys
// according to isDown, while releaseOf adds the scan code and extended flag to each. Key state and
// scan codes come only through the two callbacks.
constexpr unsigned kControl = 0x11;
constexpr unsigned kMenu = 0x12;
constexpr unsigned kLeftControl = 0xA2;
constexpr unsigned kRightControl = 0xA3;
constexpr unsigned kLeftMenu = 0xA4;
constexpr unsigned kRightMenu = 0xA5;

KeyRelease releaseOf(unsigned virtualKey, const std::function<unsigned(unsigned)>& scanCode) {
    const unsigned code = scanCode(virtualKey);
    // The right-hand modifiers are extended keys, also where the lookup does not say so.
    const bool extended = (code >> 8) == 0xE0 || (code >> 8) == 0xE1 ||
                          virtualKey == kRightControl || virtualKey == kRightMenu;
    // The prefix byte survives only as the flag: 0xE01D becomes scan code 0x1D with extended set.
    return {virtualKey, code & 0xFF, extended};
}

}  // namespace

std::vector<KeyRelease> plannedReleases(const std::vector<unsigned>& virtualKeys,
                                        const std::function<bool(unsigned)>& isDown,
                                        const std::function<unsigned(unsigned)>& scanCode) {
    std::vector<KeyRelease> releases;
    for (const unsigned virtualKey : virtualKeys) {
        if (virtualKey > 0xFF) {
            continue;
        }
        if (virtualKey != kControl && virtualKey != kMenu) {
            releases.push_back(releaseOf(virtualKey, scanCode));
            continue;
        }
        const unsigned left = virtualKey == kControl ? kLeftControl : kLeftMenu;
        const unsigned right = virtualKey == kControl ? kRightControl : kRightMenu;
        const bool rightDown = isDown(right);
        // Left is released when it is down, or when neither side is. With only the right key down
        // the left is left out; with both down, left comes before right.
        if (isDown(left) || !rightDown) {
            releases.push_back(releaseOf(left, scanCode));
        }
        if (rightDown) {
            releases.push_back(releaseOf(right, scanCode));
        }
    }
    return releases;
}

}  // namespace sorvane

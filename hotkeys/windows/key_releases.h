// SPDX-License-Identifier: MIT
// Which key-up events let go of a hotkey's keys. Ctrl and Alt each have two keys, and a
// hotkey may be pressed with either (AltGr is Right Alt with Left Ctrl): a release of the
// generic key with no scan code lets go of the left one only, so each side that is down is
// released by its own code, the right-hand ones as the extended keys they are.
#pragma once

#include <functional>
#include <vector>

namespace sorvane {

struct KeyRelease {
    unsigned virtualKey;
    unsigned scanCode;  // the low byte of the key's scan code
    bool extended;      // sent with KEYEVENTF_EXTENDEDKEY
    bool operator==(const KeyRelease&) const = default;
};

// `virtualKeys`: the keys to let go of (the generic VK_CONTROL and VK_MENU stand for both of
// their sides). `isDown` tells whether a left or right key is down now; a modifier with
// neither side down is released on its left side, which does no harm. `scanCode` gives a
// key's scan code as MAPVK_VK_TO_VSC_EX does (0xE0 in the high byte for an extended key).
// Keys beyond a byte have no key to release and are skipped.
std::vector<KeyRelease> plannedReleases(const std::vector<unsigned>& virtualKeys,
                                        const std::function<bool(unsigned)>& isDown,
                                        const std::function<unsigned(unsigned)>& scanCode);

}  // namespace sorvane

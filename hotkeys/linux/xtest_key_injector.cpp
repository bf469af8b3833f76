// SPDX-License-Identifier: MIT
#include "hotkeys/linux/xtest_key_injector.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "hotkeys/linux/x11_keyboard_map.h"
#include "hotkeys/linux/x11_virtual_keys.h"

namespace sorvane {
namespace {

bool serverHasXTest(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return display != nullptr &&
           XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) != False;
}

}  // namespace

XTestKeyInjector::XTestKeyInjector(Display* display, KeycodeLookup keycodesOf)
    : display_(display), haveXTest_(serverHasXTest(display)), keycodesOf_(std::move(keycodesOf)) {}

void XTestKeyInjector::releaseKeys(const std::vector<unsigned>& virtualKeys) {
    if (!haveXTest_) {
        return;
    }
    // A hotkey's releases come right before the wait on the way to the switch: every round
    // trip to the server here adds to it. So the keyboard map is the one kept current by
    // whoever follows the keyboard's changes, the server is not asked which keys are down, and
    // all the releases are waited for together. Without a kept map, the server's is read
    // afresh, as the layout may have changed.
    std::optional<KeySymbolTable> table;
    const auto lookup = [&](xcb_keysym_t keysym) {
        if (keycodesOf_) {
            return keycodesOf_(keysym);
        }
        if (!table) {
            table.emplace(XGetXCBConnection(display_));
        }
        return table->keycodesOf(keysym);
    };
    std::vector<xcb_keycode_t> keycodes;
    for (const unsigned virtualKey : virtualKeys) {
        for (const auto keysym : releaseKeysyms(virtualKey)) {
            for (const xcb_keycode_t keycode : lookup(keysym)) {
                // Alt_L and Meta_L may share a keycode: release it once.
                if (std::find(keycodes.begin(), keycodes.end(), keycode) == keycodes.end()) {
                    keycodes.push_back(keycode);
                }
            }
        }
    }
    if (keycodes.empty()) {
        return;
    }
    for (const xcb_keycode_t keycode : keycodes) {
        XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    }
    XSync(display_, False);
}

}  // namespace sorvane

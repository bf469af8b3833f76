#include "hotkeys/linux/xtest_key_injector.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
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

bool isDown(const char (&keymap)[32], xcb_keycode_t keycode) {
    return (static_cast<unsigned char>(keymap[keycode / 8]) & (1u << (keycode % 8))) != 0;
}

}  // namespace

XTestKeyInjector::XTestKeyInjector(Display* display)
    : display_(display), haveXTest_(serverHasXTest(display)) {}

void XTestKeyInjector::releaseKey(unsigned virtualKey) {
    const auto keysyms = releaseKeysyms(virtualKey);
    if (!haveXTest_ || keysyms.empty()) {
        return;
    }
    // Read afresh each time: the layout may have changed since the last hotkey.
    const KeySymbolTable table(XGetXCBConnection(display_));
    std::vector<xcb_keycode_t> keycodes;
    for (const auto keysym : keysyms) {
        for (const xcb_keycode_t keycode : table.keycodesOf(keysym)) {
            keycodes.push_back(keycode);
        }
    }
    // Alt_L and Meta_L may share a keycode: release it once.
    std::sort(keycodes.begin(), keycodes.end());
    keycodes.erase(std::unique(keycodes.begin(), keycodes.end()), keycodes.end());

    char keymap[32] = {};
    XQueryKeymap(display_, keymap);
    for (const xcb_keycode_t keycode : keycodes) {
        if (isDown(keymap, keycode)) {
            XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
        }
    }
    XSync(display_, False);
}

}  // namespace sorvane

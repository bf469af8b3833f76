// SPDX-License-Identifier: MIT
// Injected key releases on X11, through the XTest extension.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <vector>

#include "hotkeys/hotkey_services.h"

// Xlib's own header is left to the .cpp: its macros (None, Bool, KeyPress...) break Qt headers
// included after it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): Xlib's own name for the type, not ours.
struct _XDisplay;
using Display = _XDisplay;

namespace sorvane {

// Releases every keycode of each key (both Control keys for Control, both Alt keys for Alt) and
// waits until the server has them. The server drops the release of a key that is not down, so
// keys that are up stay as they are; a key with no X equivalent, or a server without XTest,
// is skipped.
class XTestKeyInjector final : public IKeyInjector {
public:
    // Where the keycodes of a keysym come from: a keyboard map kept current elsewhere. Without
    // one, the injector reads the server's map afresh for each key.
    using KeycodeLookup = std::function<std::vector<xcb_keycode_t>(xcb_keysym_t)>;

    explicit XTestKeyInjector(Display* display, KeycodeLookup keycodesOf = {});

    void releaseKeys(const std::vector<unsigned>& virtualKeys) override;

private:
    Display* display_;
    bool haveXTest_;
    KeycodeLookup keycodesOf_;
};

}  // namespace sorvane

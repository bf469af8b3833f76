// Injected key releases on X11, through the XTest extension.
#pragma once

#include "hotkeys/hotkey_services.h"

// Xlib's own header is left to the .cpp: its macros (None, Bool, KeyPress...) break Qt headers
// included after it.
struct _XDisplay;
using Display = _XDisplay;

namespace sorvane {

// Releases every keycode of the key that is down right now (both Control keys for Control,
// both Alt keys for Alt) and waits until the server has them. Keys that are up are left alone;
// a key with no X equivalent, or a server without XTest, is skipped.
class XTestKeyInjector final : public IKeyInjector {
public:
    explicit XTestKeyInjector(Display* display);

    void releaseKey(unsigned virtualKey) override;

private:
    Display* display_;
    bool haveXTest_;
};

}  // namespace sorvane

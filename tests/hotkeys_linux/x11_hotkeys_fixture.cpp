// SPDX-License-Identifier: MIT
#include "tests/hotkeys_linux/x11_hotkeys_fixture.h"

#include <cstdlib>

namespace sorvane::test {

void X11HotkeysFixture::SetUp() {
    if (!xvfbInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    server_ = std::make_unique<XvfbServer>();
    other_ = std::make_unique<OtherXClient>(server_->display());
    ours_.reset(xcb_connect(server_->display().c_str(), nullptr));
    ASSERT_EQ(xcb_connection_has_error(ours_.get()), 0);
}

X11Hotkeys& X11HotkeysFixture::hotkeys() {
    if (!hotkeys_) {
        hotkeys_ = std::make_unique<X11Hotkeys>(
            ours(), xcb_setup_roots_iterator(xcb_get_setup(ours())).data->root);
    }
    return *hotkeys_;
}

void X11HotkeysFixture::listenToAllKeyPresses() {
    const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(ours(), other_->root(), XCB_CW_EVENT_MASK, &mask);
    drainEvents();
}

std::vector<xcb_key_press_event_t> X11HotkeysFixture::drainEvents() {
    // The other client's requests are done (it syncs); a round trip of ours then comes back
    // behind every event the server sent us before it, so the queue holds them all.
    std::free(xcb_get_input_focus_reply(ours(), xcb_get_input_focus(ours()), nullptr));
    std::vector<xcb_key_press_event_t> presses;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(ours())) {
        const bool followed = hotkeys_ && hotkeys_->followKeyboardChanges(event);
        if (!followed && (event->response_type & 0x7f) == XCB_KEY_PRESS) {
            presses.push_back(*reinterpret_cast<xcb_key_press_event_t*>(event));
        }
        std::free(event);
    }
    return presses;
}

}  // namespace sorvane::test

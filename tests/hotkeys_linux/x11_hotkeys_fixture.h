// SPDX-License-Identifier: MIT
// A private Xvfb, another client on it, and Sorvane's hotkeys over a connection of their own.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include "hotkeys/linux/x11_hotkeys.h"
#include "tests/hotkeys_linux/other_x_client.h"
#include "tests/support/xvfb_server.h"

namespace sorvane::test {

class X11HotkeysFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Made on first use, so that a test can change the keyboard's maps before it starts.
    X11Hotkeys& hotkeys();
    OtherXClient& other() { return *other_; }
    xcb_connection_t* ours() const { return ours_.get(); }
    xcb_keycode_t key(xcb_keysym_t keysym) const { return other_->keycodeOf(keysym); }

    // Our connection also receives the key presses that no grab takes, so that a press that
    // is not a hotkey can be seen being turned down.
    void listenToAllKeyPresses();

    // Everything the server has sent our connection so far: mapping changes go to the hotkeys
    // as they would in the program, key presses are returned in order.
    std::vector<xcb_key_press_event_t> drainEvents();

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    // Declared in the order they are needed; destroyed in reverse.
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<OtherXClient> other_;
    std::unique_ptr<xcb_connection_t, Disconnect> ours_;
    std::unique_ptr<X11Hotkeys> hotkeys_;
};

}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// Injected releases: another client holds keys down with XTest, Sorvane's own Xlib connection
// releases them, and the other client reads the keyboard.
#include "hotkeys/linux/xtest_key_injector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/hotkeys_linux/other_x_client.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Bool...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace sorvane::test {
namespace {

// Every X error that reaches Xlib while a test runs; the default handler would end the process.
std::vector<std::string> xErrors;

int recordXError(Display* display, XErrorEvent* error) {
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    xErrors.emplace_back(text);
    return 0;
}

class XTestKeyInjectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfbInstalled()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        server_ = std::make_unique<XvfbServer>();
        other_ = std::make_unique<OtherXClient>(server_->display());
        display_.reset(XOpenDisplay(server_->display().c_str()));
        ASSERT_NE(display_, nullptr);
        xErrors.clear();
        previousHandler_ = XSetErrorHandler(&recordXError);
        injector_ = std::make_unique<XTestKeyInjector>(display_.get());
    }
    void TearDown() override {
        if (display_) {
            XSync(display_.get(), False);
            XSetErrorHandler(previousHandler_);
            EXPECT_EQ(xErrors, std::vector<std::string>{});
        }
    }

    OtherXClient& other() { return *other_; }
    XTestKeyInjector& injector() { return *injector_; }
    Display* display() { return display_.get(); }
    xcb_keycode_t key(xcb_keysym_t keysym) { return other_->keycodeOf(keysym); }

    // The keys, of those given, that are down now.
    std::vector<xcb_keysym_t> down(const std::vector<xcb_keysym_t>& keysyms) {
        std::vector<xcb_keysym_t> result;
        for (const xcb_keysym_t keysym : keysyms) {
            if (other_->isDown(key(keysym))) {
                result.push_back(keysym);
            }
        }
        return result;
    }

private:
    struct Close {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<OtherXClient> other_;  // released its keys before the server goes
    std::unique_ptr<Display, Close> display_;
    std::unique_ptr<XTestKeyInjector> injector_;
    XErrorHandler previousHandler_ = nullptr;
};

TEST_F(XTestKeyInjectorTest, ReleasesEveryKeycodeOfEachKeyItIsGiven) {
    const std::vector<xcb_keysym_t> all = {XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R, XK_1};
    for (const xcb_keysym_t keysym : all) {
        other().press(key(keysym));
    }
    ASSERT_EQ(down(all), all);

    injector().releaseKeys({0x31, 0x11});
    EXPECT_EQ(down(all), (std::vector<xcb_keysym_t>{XK_Alt_L, XK_Alt_R}));
    injector().releaseKeys({0x12});
    EXPECT_EQ(down(all), std::vector<xcb_keysym_t>{});
}

// The program gives the injector the hotkeys' keyboard map, which follows the keyboard's
// changes, so that no hotkey waits for the server's map to be read again.
TEST_F(XTestKeyInjectorTest, UsesTheKeyboardMapItIsGivenAndLeavesKeysThatAreUpAlone) {
    std::vector<xcb_keysym_t> asked;
    XTestKeyInjector kept(display(), [&](xcb_keysym_t keysym) {
        asked.push_back(keysym);
        return std::vector<xcb_keycode_t>{key(keysym)};
    });
    other().press(key(XK_2));
    other().press(key(XK_Control_L));
    kept.releaseKeys({0x32, 0x12});  // Alt is up: nothing to release, and Control stays down
    EXPECT_EQ(down({XK_2, XK_Control_L, XK_Alt_L}), std::vector<xcb_keysym_t>{XK_Control_L});
    EXPECT_EQ(asked, (std::vector<xcb_keysym_t>{XK_2, XK_Alt_L, XK_Alt_R}));
    kept.releaseKeys({0x11});
    EXPECT_EQ(down({XK_Control_L}), std::vector<xcb_keysym_t>{});
}

TEST_F(XTestKeyInjectorTest, KeysWithoutAnXEquivalentAreSkippedQuietly) {
    ASSERT_TRUE(other().setKeysyms(key(XK_Help), {}));
    other().press(key(XK_Control_L));
    other().press(key(XK_a));

    // Help, not on this keymap any more; the stored digit 10; a key that is up; a letter.
    injector().releaseKeys({0x2F, 0x3A, 0x32, 0x41});

    EXPECT_TRUE(other().isDown(key(XK_Control_L)));
    EXPECT_FALSE(other().isDown(key(XK_2)));
    EXPECT_FALSE(other().isDown(key(XK_a)));
}

}  // namespace
}  // namespace sorvane::test

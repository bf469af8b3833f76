// SPDX-License-Identifier: MIT
// The whole way on a real Qt application on X11: a press from another client reaches the
// callback through the application's own connection, and the releases work from there.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "form/form_fixture.h"
#include "hotkeys/hotkey_bindings.h"
#include "hotkeys/linux/x11_hotkey_services.h"
#include "hotkeys/linux/x11_hotkeys.h"
#include "tests/hotkeys_linux/other_x_client.h"
#include "tests/support/qt_spin.h"
#include "tests/support/xvfb_server.h"

namespace sorvane::test {
namespace {

constexpr unsigned kCtrlAltMods = kModControl | kModAlt;

// One Qt application per process: made once, on an Xvfb of its own, before any test runs.
class QtOnXvfb : public ::testing::Environment {
public:
    static QtOnXvfb* instance;

    void SetUp() override {
        if (!xvfbInstalled()) {
            return;
        }
        server = std::make_unique<XvfbServer>();
        char runtimeTemplate[] = "/tmp/sorvane-runtime-XXXXXX";  // Qt wants one, 0700
        runtimeDir = mkdtemp(runtimeTemplate);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeDir));
        qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Qt reports an X error that reaches its queue only as a debug message of this category.
        QLoggingCategory::setFilterRules("qt.qpa.xcb.debug=true");
        qInstallMessageHandler(&QtOnXvfb::recordMessage);
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override {
        app.reset();
        server.reset();
        if (!runtimeDir.empty()) {
            std::filesystem::remove_all(runtimeDir);
        }
    }

    static void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains("error", Qt::CaseInsensitive)) {
            instance->xErrors += text.toStdString() + "\n";
        }
    }

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<QGuiApplication> app;
    std::string runtimeDir;
    std::string xErrors;  // what Qt said about X errors

private:
    int argc = 1;
    char name[16] = "hotkeys_linux";
    char* argv[2] = {name, nullptr};
};
QtOnXvfb* QtOnXvfb::instance = nullptr;

class QtHotkeyRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QtOnXvfb::instance->app) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        QtOnXvfb::instance->xErrors.clear();
        other_ = std::make_unique<OtherXClient>(QtOnXvfb::instance->server->display());
        services_ =
            makeX11HotkeyServices(*QtOnXvfb::instance->app, [this](int id) { onHotkey(id); });
        ASSERT_NE(services_.eventFilter, nullptr);
        QCoreApplication::instance()->installNativeEventFilter(services_.eventFilter.get());
    }
    void TearDown() override {
        services_ = {};  // lets go of the grabs before the next test
        other_.reset();
    }

    virtual void onHotkey(int id) { hotkeys.push_back(id); }

    // Handles everything the server has sent the application so far: a round trip on its
    // connection comes back behind those events, and Qt takes them all in one go.
    static void processEverythingSentSoFar() {
        auto* x11 = QtOnXvfb::instance->app->nativeInterface<QNativeInterface::QX11Application>();
        std::free(xcb_get_input_focus_reply(x11->connection(),
                                            xcb_get_input_focus(x11->connection()), nullptr));
        QCoreApplication::processEvents();
    }

    // After a change of the keyboard map: true once the hotkeys' own map has the key where the
    // server now has it, which is when they have grabbed it there. Qt reads the server's
    // events on a thread of its own, so a round trip alone does not make them handled.
    bool hotkeysSeeKeyAt(xcb_keysym_t keysym, xcb_keycode_t keycode) {
        const auto& x11 = dynamic_cast<const X11Hotkeys&>(*services_.hotkeys);
        return spinUntil([&] {
            const std::vector<xcb_keycode_t> codes = x11.keycodesOf(keysym);
            return std::find(codes.begin(), codes.end(), keycode) != codes.end();
        });
    }

    OtherXClient& other() { return *other_; }
    xcb_keycode_t key(xcb_keysym_t keysym) { return other_->keycodeOf(keysym); }

    std::vector<int> hotkeys;
    std::unique_ptr<OtherXClient> other_;
    HotkeyServices services_;
};

TEST_F(QtHotkeyRoundTripTest, PressFromAnotherClientReachesTheCallback) {
    ASSERT_TRUE(services_.hotkeys->registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));

    other().type({key(XK_Control_L), key(XK_Alt_L), key(XK_1)});

    EXPECT_TRUE(spinUntil([this] { return !hotkeys.empty(); }));
    EXPECT_EQ(hotkeys, std::vector<int>{HOTKEY_KVM});
}

TEST_F(QtHotkeyRoundTripTest, GrabFollowsTheKeyWhenTheKeymapChanges) {
    const xcb_keycode_t oldOne = key(XK_1);
    const xcb_keycode_t oldThree = key(XK_3);
    // The server outlives this test when the binary runs them all: put the keys back.
    struct RestoreKeys {
        OtherXClient& other;
        xcb_keycode_t one;
        xcb_keycode_t three;
        ~RestoreKeys() {
            other.setKeysyms(one, {XK_1, XK_exclam});
            other.setKeysyms(three, {XK_3, XK_numbersign});
        }
    } restore{other(), oldOne, oldThree};
    ASSERT_TRUE(services_.hotkeys->registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));

    ASSERT_TRUE(other().setKeysyms(oldOne, {XK_3, XK_numbersign}));
    ASSERT_TRUE(other().setKeysyms(oldThree, {XK_1, XK_exclam}));
    ASSERT_TRUE(hotkeysSeeKeyAt(XK_1, oldThree));

    EXPECT_EQ(other().grabKey(kCtrlAlt, oldThree), XCB_ACCESS);
    other().type({key(XK_Control_L), key(XK_Alt_L), oldThree});
    EXPECT_TRUE(spinUntil([this] { return !hotkeys.empty(); }));
    EXPECT_EQ(hotkeys, std::vector<int>{HOTKEY_KVM});
}

// A new layout, as a user picks one: on Qt's connection this comes only as XKB notifications.
TEST_F(QtHotkeyRoundTripTest, GrabFollowsTheKeyWhenANewLayoutIsLoaded) {
    if (std::system("command -v setxkbmap > /dev/null") != 0) {
        GTEST_SKIP() << "setxkbmap is not installed";
    }
    const std::string setLayout = "setxkbmap -display " + QtOnXvfb::instance->server->display();
    struct RestoreLayout {
        std::string command;
        ~RestoreLayout() { std::system(command.c_str()); }
    } restore{setLayout + " us"};
    const xcb_keycode_t aOnQwerty = key(XK_a);
    ASSERT_TRUE(services_.hotkeys->registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x41));

    // On AZERTY the A sits where QWERTY has its Q.
    ASSERT_EQ(std::system((setLayout + " fr").c_str()), 0);
    const xcb_keycode_t aOnAzerty = key(XK_a);
    ASSERT_NE(aOnAzerty, aOnQwerty);
    ASSERT_TRUE(hotkeysSeeKeyAt(XK_a, aOnAzerty));

    EXPECT_EQ(other().grabKey(kCtrlAlt, aOnAzerty), XCB_ACCESS);
    EXPECT_EQ(other().grabKey(kCtrlAlt, aOnQwerty), 0);
    other().type({key(XK_Control_L), key(XK_Alt_L), aOnAzerty});
    EXPECT_TRUE(spinUntil([this] { return !hotkeys.empty(); }));
    EXPECT_EQ(hotkeys, std::vector<int>{HOTKEY_KVM});
}

// What the form does on a hotkey: release the digit, Ctrl and Alt, from inside the callback,
// while the keys are still held.
class QtHotkeyReleasesTest : public QtHotkeyRoundTripTest {
protected:
    void onHotkey(int id) override {
        hotkeys.push_back(id);
        services_.keys->releaseKeys({0x32, kVkControl, kVkMenu});
        stillDownAfterReleases = other().isDown(key(XK_2)) || other().isDown(key(XK_Control_R)) ||
                                 other().isDown(key(XK_Alt_L));
    }
    bool stillDownAfterReleases = true;
};

TEST_F(QtHotkeyReleasesTest, ReleasesFromTheCallbackLetGoOfTheHeldKeys) {
    ASSERT_TRUE(services_.hotkeys->registerHotKey(HOTKEY_AUDIO, kCtrlAltMods, 0x32));

    other().press(key(XK_Control_R));
    other().press(key(XK_Alt_L));
    other().press(key(XK_2));

    ASSERT_TRUE(spinUntil([this] { return !hotkeys.empty(); }));
    EXPECT_EQ(hotkeys, std::vector<int>{HOTKEY_AUDIO});
    EXPECT_FALSE(stillDownAfterReleases);
}

TEST_F(QtHotkeyRoundTripTest, RefusedGrabIsQuiet) {
    ASSERT_EQ(other().grabKey(kCtrlAlt | XCB_MOD_MASK_2, key(XK_3)), 0);

    EXPECT_FALSE(services_.hotkeys->registerHotKey(HOTKEY_ALL, kCtrlAltMods, 0x33));

    // An error the refusal let through would be in the application's queue by now.
    processEverythingSentSoFar();
    EXPECT_EQ(QtOnXvfb::instance->xErrors, "");
}

// The whole road of a hotkey: a press of Ctrl+Alt+1 held down on the keyboard reaches the
// form, which lets go of the keys, waits, and sends the KVM switch command to the switch.
class QtHotkeyFormTest : public QtHotkeyRoundTripTest {
protected:
    void SetUp() override {
        QtHotkeyRoundTripTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        form_ = std::make_unique<TUSBHIDForm>(FormServices{
            view_, timer_, handover_, messageBox_, hid_, *services_.hotkeys, *services_.keys,
            locks_, notices_, (folder_.path() / "sorvane.INI").string()});
        hid_.interfaces = {{kSwitchPath}};
        form_->FormCreate();  // no settings file: Ctrl+Alt+1 for the KVM switch
        form_->FingHIDTimerTimer();
        ASSERT_EQ(form_->LinkState.load(), kLinkOpen);
        hid_.writes.clear();
    }
    void TearDown() override {
        form_.reset();
        QtHotkeyRoundTripTest::TearDown();
    }
    void onHotkey(int id) override {
        hotkeys.push_back(id);
        form_->WMHotKey(id);
        sent_ = std::chrono::steady_clock::now();
    }

    TempFolder folder_;
    FakeView view_;
    FakeTimer timer_;
    FakeUiHandover handover_;
    FakeMessageBox messageBox_;
    FakeHid hid_;
    FakeLocks locks_;
    FakeNotices notices_;
    std::unique_ptr<TUSBHIDForm> form_;
    std::chrono::steady_clock::time_point sent_;
};

TEST_F(QtHotkeyFormTest, APressReleasesTheKeysWaitsAndSendsTheSwitchCommand) {
    for (const bool numLock : {false, true}) {
        SCOPED_TRACE(numLock ? "NumLock on" : "NumLock off");
        hotkeys.clear();
        hid_.writes.clear();
        if (numLock) {
            other().tap(key(XK_Num_Lock));
        }
        const auto pressed = std::chrono::steady_clock::now();
        other().press(key(XK_Control_L));
        other().press(key(XK_Alt_L));
        other().press(key(XK_1));
        ASSERT_TRUE(spinUntil([this] { return !hid_.writes.empty(); }));
        EXPECT_EQ(hotkeys, std::vector<int>{HOTKEY_KVM});
        EXPECT_EQ(hid_.writes, std::vector<Bytes>{Bytes({0x03, 0x5c, 0x02, 0x00, 0x00})});
        EXPECT_GE(sent_ - pressed, std::chrono::milliseconds(500));
        EXPECT_FALSE(other().isDown(key(XK_1)));
        EXPECT_FALSE(other().isDown(key(XK_Control_L)));
        EXPECT_FALSE(other().isDown(key(XK_Alt_L)));
        EXPECT_EQ(view_.log.back(), "\twrite :\t 0x03 0x5c 0x02 0x00 0x00 ");
        if (numLock) {
            other().tap(key(XK_Num_Lock));
        }
    }
}

}  // namespace
}  // namespace sorvane::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    sorvane::test::QtOnXvfb::instance = new sorvane::test::QtOnXvfb;
    ::testing::AddGlobalTestEnvironment(sorvane::test::QtOnXvfb::instance);
    return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: MIT
// A real X11 desktop on Xvfb with a real screen locker (i3lock, which does not tell logind
// that it locks): the real Sorvane finds the keyboard taken and gives its hotkeys to the keys
// service while the locker runs, and takes them back when it ends. The service's side is its
// real socket and session rules over a fake logind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/linux/keyboard_grab_watch.h"
#include "fake_logind.h"
#include "private_bus.h"
#include "service_pump.h"
#include "test_process.h"
#include "xvfb_server.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using test::runBoth;
using test::sends;

bool i3lockInstalled() {
    return ::access("/usr/bin/i3lock", X_OK) == 0;
}

test::ChildProcess startLocker(const std::string& display, const test::ScratchFolder& folder) {
    return test::ChildProcess::spawn({"/usr/bin/i3lock", "--nofork", "--color=000000"},
                                     {"DISPLAY=" + display, "HOME=" + folder.path()},
                                     folder / "i3lock.out", folder / "i3lock.err");
}

TEST(LockerDesktopTest, TheGrabWatchSeesAnX11LockerTakeTheKeyboardAndLetItGo) {
    if (!test::xvfbInstalled() || !i3lockInstalled()) {
        GTEST_SKIP() << "Xvfb or i3lock (package i3lock) is not installed";
    }
    test::XvfbServer x;
    test::ScratchFolder folder;
    int changes = 0;
    KeyboardGrabWatch watch(x.display(), [&] { ++changes; });
    ASSERT_TRUE(watch.watching());
    EXPECT_FALSE(watch.grabbed());

    test::ChildProcess locker = startLocker(x.display(), folder);
    ASSERT_TRUE(runBoth(nullptr, [&] { return watch.grabbed(); }))
        << "i3lock: " << test::readWholeFile(folder / "i3lock.err");
    EXPECT_TRUE(locker.running()) << "the watch's own probes kept i3lock from locking";
    locker.kill(SIGTERM);
    locker.waitForExit(5s);
    ASSERT_TRUE(runBoth(nullptr, [&] { return !watch.grabbed(); }));
    EXPECT_EQ(changes, 2);
}

TEST(LockerDesktopTest, WhileAnX11LockerRunsTheServiceSwitchesForSorvane) {
    if (!test::xvfbInstalled() || !i3lockInstalled() || !test::dbusDaemonInstalled()) {
        GTEST_SKIP() << "Xvfb, i3lock or dbus-daemon is not installed";
    }
    test::ScratchFolder folder;
    test::PrivateBus bus;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    test::FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.ready());
    logind.addSession("2", {getuid(), "user", false, false});
    logind.setActiveSession("2");
    const std::string run = folder / "run";
    mkdir(run.c_str(), 0755);
    LogindRules service(folder / "sorvane.INI", run + "/socket");
    ASSERT_TRUE(runBoth(&service, [&] { return sends(service) == "SSS"; }));

    test::XvfbServer x;
    const std::string runtime = folder / "runtime";
    mkdir(runtime.c_str(), 0700);
    test::ChildProcess sorvane = test::ChildProcess::spawn(
        {SORVANE_PROGRAM},
        {"DISPLAY=" + x.display(), "HOME=" + folder.path(), "XDG_RUNTIME_DIR=" + runtime,
         "XDG_CONFIG_HOME=" + (folder / "config"), "XDG_SESSION_ID=2",
         "SORVANE_KEYS_SOCKET=" + run + "/socket", "QT_QPA_PLATFORM=xcb",
         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder / "no-bus")},
        folder / "sorvane.out", folder / "sorvane.err");

    // The unlocked session: Sorvane holds its three hotkeys, the service leaves them to it.
    ASSERT_TRUE(runBoth(
        &service, [&] { return sends(service) == "---"; }, 30s))
        << "Sorvane: " << test::readWholeFile(folder / "sorvane.err");

    // i3lock takes the keyboard without a word to logind: Sorvane gives the hotkeys back.
    test::ChildProcess locker = startLocker(x.display(), folder);
    ASSERT_TRUE(runBoth(&service, [&] { return sends(service) == "SSS"; }))
        << "i3lock: " << test::readWholeFile(folder / "i3lock.err");

    // Unlocked again (the locker ends): Sorvane's once more.
    locker.kill(SIGTERM);
    locker.waitForExit(5s);
    ASSERT_TRUE(runBoth(&service, [&] { return sends(service) == "---"; }));

    // Sorvane ends: the service takes them back.
    sorvane.kill(SIGTERM);
    EXPECT_TRUE(sorvane.waitForExit(10s));
    EXPECT_TRUE(runBoth(&service, [&] { return sends(service) == "SSS"; }));
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace sorvane

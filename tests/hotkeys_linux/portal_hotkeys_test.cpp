// SPDX-License-Identifier: MIT
// The hotkeys of a Wayland session through a portal played by fake_portal on a private
// session bus: what is bound, a press that reaches the switch (a fixture tree whose node is a
// pseudo-terminal) after the hotkey's wait, a re-bind after a digit change, and the fallback
// when there is no portal to answer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "device/linux/hidraw_access.h"
#include "form/form_fixture.h"
#include "hotkeys/hotkey_bindings.h"
#include "hotkeys/linux/portal_hotkeys.h"
#include "tests/device_linux/sysfs_fixture.h"
#include "tests/support/private_bus.h"
#include "tests/support/qt_spin.h"

namespace sorvane::test {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kCtrlAlt = kModControl | kModAlt;

std::vector<std::string> linesOf(const std::string& path, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(readWholeFile(path));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// The path named by a "create-session <path>" or "bind <path> ..." line.
std::string sessionOf(const std::string& line) {
    const auto start = line.find(' ') + 1;
    return line.substr(start, line.find(' ', start) - start);
}

class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dbusDaemonInstalled()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        bus = std::make_unique<PrivateBus>();
        connectionName = "portal-test-" + std::to_string(++connections);
    }
    ~PortalTest() override {
        QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName));
    }

    void startPortal(const std::string& mode) {
        bus->start({FAKE_PORTAL, mode}, folder.path() / "portal.out", folder.path() / "portal.err");
        ASSERT_TRUE(waitForLine(folder.path() / "portal.out", "ready"))
            << readWholeFile(folder.path() / "portal.err");
    }
    QDBusConnection connection() {
        return QDBusConnection::connectToBus(QString::fromStdString(bus->address()),
                                             QString::fromStdString(connectionName));
    }
    std::vector<std::string> portalSaid(const std::string& prefix) {
        return linesOf(folder.path() / "portal.out", prefix);
    }
    // Asks the fake portal to report a press, as the desktop does when the user presses it.
    void press(const QString& method, const QList<QVariant>& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.sorvane.test.FakePortal"), method);
        call.setArguments(arguments);
        const QDBusMessage answer = connection().call(call);
        ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    }

    static inline int connections = 0;
    TempFolder folder;
    std::unique_ptr<PrivateBus> bus;
    std::string connectionName;
};

// The form as the program wires it on Wayland, over the real hidraw layer.
class PortalFormTest : public PortalTest {
protected:
    void SetUp() override {
        PortalTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        startPortal(portalMode());
        std::ofstream(folder.path() / "s.INI") << "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n";
        tree.addSwitch(1, 0);
        node = &tree.addPtyNode(1);
        hid = std::make_unique<HidrawAccess>(tree.sysRoot(), tree.devRoot());
        auto fallback = std::make_unique<FakeHotkeys>();
        fallback->takenElsewhere = takenOnX11();
        fallbackHotkeys = fallback.get();
        portal = std::make_unique<PortalHotkeys>(
            connection(), std::move(fallback),
            [this](int id) {
                presses.push_back(id);
                form->WMHotKey(id);
            },
            [this] { ++fallbacks; });
        form = std::make_unique<TUSBHIDForm>(FormServices{view, timer, handover, messageBox, *hid,
                                                          *portal, keys, locks, notices,
                                                          (folder.path() / "s.INI").string()});
        form->FormCreate();
        form->FingHIDTimerTimer();
        ASSERT_EQ(node->receive(5), (Bytes{0x03, 0x00, 0x00, 0x00, 0x00})) << "no echo request";
        ASSERT_TRUE(spinUntil([this] { return portalSaid("bind ").size() == 1; }));
    }
    void TearDown() override {
        form.reset();
        portal.reset();
    }
    virtual std::string portalMode() const { return "normal"; }
    // Combinations another X11 program holds, should the hotkeys fall back to X11.
    virtual std::set<FakeHotkeys::Combination> takenOnX11() const { return {}; }
    bool toolTipHas(const std::string& part) const {
        return view.trayToolTip.find(part) != std::string::npos;
    }

    SysfsFixture tree;
    PtyNode* node = nullptr;
    std::unique_ptr<HidrawAccess> hid;
    FakeView view;
    FakeTimer timer;
    FakeUiHandover handover;
    FakeMessageBox messageBox;
    FakeKeys keys;
    FakeLocks locks;
    FakeNotices notices;
    FakeHotkeys* fallbackHotkeys = nullptr;
    std::unique_ptr<PortalHotkeys> portal;
    std::unique_ptr<TUSBHIDForm> form;
    std::vector<int> presses;
    int fallbacks = 0;
};

// A portal that binds, yet answers BindShortcuts with a failure code.
class PortalBindSaysFailedTest : public PortalFormTest {
protected:
    std::string portalMode() const override { return "bind-says-failed"; }
};

// The same, and its ListShortcuts never answers.
class PortalBindSaysFailedNoListTest : public PortalFormTest {
protected:
    std::string portalMode() const override { return "bind-says-failed-no-list"; }
};

// A portal that answers BindShortcuts with a failure code and lists nothing bound; on X11,
// another program holds Ctrl+Alt+2.
class PortalRefusedFormTest : public PortalFormTest {
protected:
    std::string portalMode() const override { return "refuse-bind"; }
    std::set<FakeHotkeys::Combination> takenOnX11() const override { return {{kCtrlAlt, '2'}}; }
};

TEST_F(PortalFormTest, BindsTheThreeHotkeysOnceInItsOwnNamedSession) {
    EXPECT_EQ(portalSaid("register "), std::vector<std::string>{"register org.sorvane.Sorvane"});
    const auto created = portalSaid("create-session ");
    ASSERT_EQ(created.size(), 1U);
    const std::string session = sessionOf(created[0]);
    // The same token at every start: a desktop may file the shortcuts under it.
    EXPECT_EQ(session.substr(session.rfind('/')), "/sorvane");
    EXPECT_EQ(portalSaid("bind "),
              std::vector<std::string>{
                  "bind " + session +
                  " switch-kvm=CTRL+ALT+1 [Switch keyboard, video and mouse (KVM Switch)]; "
                  "switch-audio=CTRL+ALT+2 [Switch the audio (Audio Switch)]; "
                  "switch-all=CTRL+ALT+3 [Switch keyboard, video, mouse and audio (All Switch)]"});
    EXPECT_EQ(fallbacks, 0);
    EXPECT_TRUE(fallbackHotkeys->registered.empty());
    // The desktop may never report a press of keys another program holds, and never says so:
    // the tooltip tells the user what to suspect, and the keys the desktop bound. Where they
    // are those asked for, nothing more.
    ASSERT_TRUE(spinUntil([this] {
        return toolTipHas(
            "\nHotkeys set by the desktop. If one does nothing, another "
            "program may hold its keys");
    })) << view.trayToolTip;
    EXPECT_TRUE(
        toolTipHas("\nThe desktop bound: KVM switch on Ctrl+Alt+1; audio switch on "
                   "Ctrl+Alt+2; all switch on Ctrl+Alt+3."))
        << view.trayToolTip;
    EXPECT_EQ(view.trayToolTip.find("keeps its own keys"), std::string::npos) << view.trayToolTip;
    EXPECT_EQ(view.trayToolTip.find("not working"), std::string::npos) << view.trayToolTip;
}

// What the user changes in the desktop's shortcut settings reaches the tooltip: other keys,
// and a shortcut removed, which then does not work.
TEST_F(PortalFormTest, TheTooltipFollowsTheShortcutsTheDesktopChanges) {
    ASSERT_TRUE(spinUntil([this] { return toolTipHas("\nThe desktop bound: "); }))
        << view.trayToolTip;
    press(QStringLiteral("Rebind"), {QStringLiteral("switch-audio"), QStringLiteral("CTRL+ALT+9")});
    ASSERT_TRUE(spinUntil([this] {
        return toolTipHas(
            "\nThe desktop bound: KVM switch on Ctrl+Alt+1; audio switch on "
            "Ctrl+Alt+9; all switch on Ctrl+Alt+3.\nThe desktop keeps its own "
            "keys: audio switch on Ctrl+Alt+9.");
    })) << view.trayToolTip;
    EXPECT_TRUE(notices.notices.empty());

    press(QStringLiteral("Unbind"), {QStringLiteral("switch-all")});
    ASSERT_TRUE(spinUntil([this] {
        return toolTipHas(
            "\nCtrl+Alt+3: all switch (not working: keys taken; the desktop did "
            "not bind it)\n");
    })) << view.trayToolTip;
    EXPECT_TRUE(
        toolTipHas("\nThe desktop bound: KVM switch on Ctrl+Alt+1; audio switch on "
                   "Ctrl+Alt+9.\n"))
        << view.trayToolTip;
    ASSERT_EQ(notices.notices.size(), 1U);
    EXPECT_NE(notices.notices[0].find("Ctrl+Alt+3 (all switch) could not be registered"),
              std::string::npos)
        << notices.notices[0];
}

// The tooltip shows what the X11 grabs answered, not what the portal first said.
TEST_F(PortalRefusedFormTest, TheTooltipSaysWhenTheHotkeysMovedToX11) {
    ASSERT_TRUE(spinUntil([this] { return portal->usingFallback(); }));
    EXPECT_EQ(portalSaid("list ").size(), 1U);
    EXPECT_EQ(fallbackHotkeys->keyOf(HOTKEY_ALL), 0x33U);
    EXPECT_EQ(view.trayToolTip.substr(view.trayToolTip.find('\n') + 1),
              "Ctrl+Alt+1: KVM switch\n"
              "Ctrl+Alt+2: audio switch (not working: keys taken; another program holds these "
              "keys)\n"
              "Ctrl+Alt+3: all switch\n"
              "The desktop took no hotkeys: they work only while an X11 window has the focus.");
    ASSERT_EQ(notices.notices.size(), 1U);
    EXPECT_NE(notices.notices[0].find("Ctrl+Alt+2 (audio switch) could not be registered"),
              std::string::npos)
        << notices.notices[0];

    // A pick registers with the grabs directly, and their answer stands.
    view.setItemIndex(Control::PC1HotKeyBox, 5);
    form->PC1HotKeyBoxChange(Control::PC1HotKeyBox);
    EXPECT_EQ(fallbackHotkeys->keyOf(HOTKEY_AUDIO), 0x35U);
    EXPECT_TRUE(toolTipHas("\nCtrl+Alt+5: audio switch\n")) << view.trayToolTip;
}

TEST_F(PortalFormTest, APressSwitchesAfterTheHotkeysWaitWithoutInjectingReleases) {
    QElapsedTimer sincePress;
    sincePress.start();
    press(QStringLiteral("Activate"), {QStringLiteral("switch-kvm")});
    ASSERT_TRUE(spinUntil([this] { return !presses.empty(); }));
    EXPECT_EQ(node->receive(5), (Bytes{0x03, 0x5C, 0x02, 0x00, 0x00}));
    EXPECT_GE(sincePress.elapsed(), 500);
    EXPECT_EQ(presses, std::vector<int>{HOTKEY_KVM});

    press(QStringLiteral("Activate"), {QStringLiteral("switch-audio")});
    ASSERT_TRUE(spinUntil([this] { return presses.size() == 2; }));
    EXPECT_EQ(node->receive(5), (Bytes{0x03, 0x5C, 0x01, 0x00, 0x00}));
    // Nothing stands in for the releases on Wayland; the form's calls go to a no-op there, and
    // here to the fake, which only records them.
    EXPECT_EQ(view.log.back(), "\twrite :\t 0x03 0x5c 0x01 0x00 0x00 ");
}

TEST_F(PortalFormTest, ADigitChangeBindsAgainOnceInANewSessionOfTheSameName) {
    const std::string first = sessionOf(portalSaid("bind ")[0]);
    view.setItemIndex(Control::KVMHotKeyBox, 5);
    form->PC1HotKeyBoxChange(Control::KVMHotKeyBox);
    ASSERT_TRUE(spinUntil([this] { return portalSaid("bind ").size() == 2; }));
    spinFor(300ms);
    const auto binds = portalSaid("bind ");
    ASSERT_EQ(binds.size(), 2U) << "the six changes were not sent as one";
    EXPECT_EQ(sessionOf(binds[1]), first);
    // The old session is closed before the new one is made under its name.
    EXPECT_EQ(portalSaid("c"),
              (std::vector<std::string>{"create-session " + first, "close " + first,
                                        "create-session " + first}));
    EXPECT_NE(binds[1].find("switch-kvm=CTRL+ALT+5 "), std::string::npos) << binds[1];
    EXPECT_NE(binds[1].find("switch-audio=CTRL+ALT+2 "), std::string::npos) << binds[1];
    // The desktop keeps the keys it first bound; the tooltip says so, the digits being only
    // what Sorvane asked for.
    ASSERT_TRUE(spinUntil([this] {
        return view.trayToolTip.find(
                   "\nThe desktop keeps its own keys: KVM switch on Ctrl+Alt+1.") !=
               std::string::npos;
    })) << view.trayToolTip;

    // A press in another program's session is not ours; one in the new session is.
    press(QStringLiteral("ActivateIn"), {QVariant::fromValue(QDBusObjectPath(QStringLiteral(
                                             "/org/freedesktop/portal/desktop/session/1_9/x"))),
                                         QStringLiteral("switch-all")});
    spinFor(300ms);
    EXPECT_TRUE(presses.empty());
    press(QStringLiteral("Activate"), {QStringLiteral("switch-all")});
    ASSERT_TRUE(spinUntil([this] { return !presses.empty(); }));
    EXPECT_EQ(node->receive(5), (Bytes{0x03, 0x5C, 0x04, 0x00, 0x00}));
}

// The failure code is checked against what the desktop lists as bound, not believed.
TEST_F(PortalBindSaysFailedTest, AFailureAnswerWithTheShortcutsListedKeepsThePortal) {
    ASSERT_TRUE(spinUntil([this] { return portalSaid("list ").size() == 1; }));
    spinFor(200ms);
    EXPECT_EQ(fallbacks, 0);
    EXPECT_TRUE(fallbackHotkeys->registered.empty());
    press(QStringLiteral("Activate"), {QStringLiteral("switch-kvm")});
    ASSERT_TRUE(spinUntil([this] { return !presses.empty(); }));
    EXPECT_EQ(node->receive(5), (Bytes{0x03, 0x5C, 0x02, 0x00, 0x00}));
}

// A press that comes while the check is open proves the binding.
TEST_F(PortalBindSaysFailedNoListTest, APressDuringTheCheckCountsAsProof) {
    ASSERT_TRUE(spinUntil([this] { return portalSaid("list ").size() == 1; }));
    press(QStringLiteral("Activate"), {QStringLiteral("switch-audio")});
    ASSERT_TRUE(spinUntil([this] { return !presses.empty(); }));
    EXPECT_EQ(node->receive(5), (Bytes{0x03, 0x5C, 0x01, 0x00, 0x00}));
    EXPECT_EQ(fallbacks, 0);
    // The check is settled: a digit change binds again.
    view.setItemIndex(Control::PC2HotKeyBox, 7);
    form->PC1HotKeyBoxChange(Control::PC2HotKeyBox);
    ASSERT_TRUE(spinUntil([this] { return portalSaid("bind ").size() == 2; }));
    EXPECT_NE(portalSaid("bind ")[1].find("switch-all=CTRL+ALT+7 "), std::string::npos);
}

TEST_F(PortalFormTest, AnUnknownShortcutIdDoesNothing) {
    press(QStringLiteral("Activate"), {QStringLiteral("switch-everything-else")});
    spinFor(300ms);
    EXPECT_TRUE(presses.empty());
}

// Registrations are answered at once, by the rules the X11 layer follows.
TEST_F(PortalTest, RefusesWhatTheSystemWouldRefuse) {
    startPortal("normal");
    const auto ignorePress = [](int) {};
    const auto ignoreFallback = [] {};
    PortalHotkeys portal(connection(), std::make_unique<FakeHotkeys>(), ignorePress,
                         ignoreFallback);
    EXPECT_TRUE(portal.registerHotKey(HOTKEY_KVM, kCtrlAlt, 0x31));
    EXPECT_EQ(portal.registerHotKey(HOTKEY_AUDIO, kCtrlAlt, 0x31).reason,
              "another Sorvane hotkey holds these keys");
    EXPECT_EQ(portal.registerHotKey(HOTKEY_ALL, kCtrlAlt, 0x2F).reason,
              "the desktop's shortcuts have no name for this key")
        << "no selection";
    EXPECT_TRUE(portal.registerHotKey(HOTKEY_ALL, kCtrlAlt, 0x41));
    // Until the desktop answers, the tooltip says so, and nothing counts as refused.
    EXPECT_EQ(portal.note(), "Hotkeys asked of the desktop: waiting for its answer.");
    EXPECT_TRUE(portal.currentResult(HOTKEY_ALL).value());
    EXPECT_FALSE(portal.currentResult(HOTKEY_AUDIO).has_value()) << "its own answer stands";
    ASSERT_TRUE(spinUntil([this] { return !portalSaid("bind ").empty(); }));
    const std::string bind = portalSaid("bind ")[0];
    EXPECT_NE(bind.find("switch-kvm=CTRL+ALT+1 "), std::string::npos) << bind;
    EXPECT_NE(bind.find("switch-all=CTRL+ALT+A "), std::string::npos) << bind;
    EXPECT_EQ(bind.find("switch-audio"), std::string::npos) << bind;
}

// Where no portal takes the shortcuts, they go to the X11 grabs, and the user hears why once.
TEST_F(PortalTest, FallsBackWhenNoPortalTakesTheShortcuts) {
    for (const std::string mode : {"none", "no-shortcuts", "deny", "refuse-bind"}) {
        SCOPED_TRACE(mode);
        PrivateBus ownBus;
        if (mode != "none") {
            ownBus.start({FAKE_PORTAL, mode}, folder.path() / "portal.out",
                         folder.path() / "portal.err");
            ASSERT_TRUE(waitForLine(folder.path() / "portal.out", "ready"));
        }
        const QString name = QString::fromStdString("fallback-" + mode);
        auto fallback = std::make_unique<FakeHotkeys>();
        FakeHotkeys& grabs = *fallback;
        int fallbacks = 0;
        {
            PortalHotkeys portal(
                QDBusConnection::connectToBus(QString::fromStdString(ownBus.address()), name),
                std::move(fallback), [](int) {}, [&fallbacks] { ++fallbacks; });
            EXPECT_TRUE(portal.registerHotKey(HOTKEY_KVM, kCtrlAlt, 0x31));
            EXPECT_TRUE(portal.registerHotKey(HOTKEY_AUDIO, kCtrlAlt, 0x32));
            ASSERT_TRUE(spinUntil([&] { return portal.usingFallback(); }));
            EXPECT_EQ(grabs.keyOf(HOTKEY_KVM), 0x31U);
            EXPECT_EQ(grabs.keyOf(HOTKEY_AUDIO), 0x32U);
            // From now on the form's changes go straight to the grabs.
            portal.unregisterHotKey(HOTKEY_KVM);
            EXPECT_TRUE(portal.registerHotKey(HOTKEY_KVM, kCtrlAlt, 0x35));
            EXPECT_EQ(grabs.keyOf(HOTKEY_KVM), 0x35U);
            spinFor(200ms);
            EXPECT_EQ(fallbacks, 1);
        }
        QDBusConnection::disconnectFromBus(name);
    }
}

TEST(PortalWithoutBusTest, FallsBackAtOnceWithoutASessionBus) {
    auto fallback = std::make_unique<FakeHotkeys>();
    FakeHotkeys& grabs = *fallback;
    int fallbacks = 0;
    PortalHotkeys portal(
        QDBusConnection(QStringLiteral("never-connected")), std::move(fallback), [](int) {},
        [&fallbacks] { ++fallbacks; });
    EXPECT_TRUE(portal.registerHotKey(HOTKEY_ALL, kCtrlAlt, 0x33));
    ASSERT_TRUE(spinUntil([&] { return portal.usingFallback(); }));
    EXPECT_EQ(grabs.keyOf(HOTKEY_ALL), 0x33U);
    EXPECT_EQ(fallbacks, 1);
}

}  // namespace
}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// What the user does to the window and the tray icon, through the real form to the fakes:
// switch commands, showing and hiding the window, close requests, Exit and the digit lists.
#include <QtTest/qtestspontaneevent.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "hotkeys/hotkey_bindings.h"
#include "view_fixture.h"

namespace sorvane::test {
namespace {

struct SwitchButton {
    const char* name;
    std::uint8_t target;
};

const SwitchButton kSwitchButtons[] = {
    {"Button_KVM", 0x02}, {"Button_OTP", 0x01}, {"Button_All", 0x04},
    {"Button3", 0x30},    {"Button4", 0x40},
};

std::string writeLogLine(std::uint8_t target) {
    char line[64];
    std::snprintf(line, sizeof line, "\twrite :\t 0x03 0x5c 0x%02x 0x00 0x00 ", target);
    return line;
}

// Clicked with the mouse where the user can see it; PC 3 and PC 4 are never shown, so only
// the program can press them.
void press(QAbstractButton* button) {
    if (button->isVisible()) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        button->click();
    }
}

// A close that comes from the window manager (Alt+F4, a close box): a spontaneous event.
// Returns whether the window let it through.
bool windowManagerCloses(QWidget& window) {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(&window, &close);
    return close.isAccepted();
}

QAction* menuItem(QMenu& menu, const char* name) {
    for (QAction* action : menu.actions()) {
        if (action->objectName() == QLatin1String(name)) {
            return action;
        }
    }
    ADD_FAILURE() << "no menu item " << name;
    return nullptr;
}

using UserActionsTest = ViewTest;

TEST_F(UserActionsTest, WithTheSwitchReadyEachButtonSendsItsReportAndLogsIt) {
    startUpWithSwitch();
    view.showMainWindow();
    EXPECT_EQ(writeLogLine(0x02), "\twrite :\t 0x03 0x5c 0x02 0x00 0x00 ");
    for (const SwitchButton& button : kSwitchButtons) {
        SCOPED_TRACE(button.name);
        hid.writes.clear();
        press(widget<QAbstractButton>(button.name));
        ASSERT_EQ(hid.writes.size(), 1u);
        EXPECT_EQ(hid.writes[0], (Bytes{0x03, 0x5C, button.target, 0x00, 0x00}));
        EXPECT_EQ(view.logEntries().back(), writeLogLine(button.target));
    }

    hid.writes.clear();
    emit view.trayIcon().activated(QSystemTrayIcon::Trigger);
    ASSERT_EQ(hid.writes.size(), 1u);
    EXPECT_EQ(hid.writes[0], (Bytes{0x03, 0x5C, 0x04, 0x00, 0x00}));
    EXPECT_EQ(view.logEntries().back(), writeLogLine(0x04));

    // The secondary button opens the menu; it is no switch command.
    const std::size_t logged = view.logEntries().size();
    emit view.trayIcon().activated(QSystemTrayIcon::Context);
    EXPECT_EQ(hid.writes.size(), 1u);
    EXPECT_EQ(view.logEntries().size(), logged);

    // A double click switches once: over XEmbed it ends as a double click, over a
    // StatusNotifierItem host it may be a second activation. A later click counts again.
    emit view.trayIcon().activated(QSystemTrayIcon::DoubleClick);
    emit view.trayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(hid.writes.size(), 1u) << "a double click switched twice";
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    emit view.trayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(hid.writes.size(), 2u);
}

class NotReadyTest : public ViewTest, public ::testing::WithParamInterface<bool> {};

// Without a ready switch the buttons and the tray icon do nothing at all: whether no switch was
// found yet, or one is open but not (or no longer) marked ready.
TEST_P(NotReadyTest, NoButtonAndNoTrayClickWritesOrLogs) {
    const bool switchOpen = GetParam();
    if (switchOpen) {
        startUpWithSwitch();
        form.DeviceReady = kNoDevice;
    } else {
        startUp();
    }
    view.showMainWindow();
    const std::size_t logged = view.logEntries().size();
    for (const SwitchButton& button : kSwitchButtons) {
        press(widget<QAbstractButton>(button.name));
    }
    emit view.trayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(hid.writes.empty());
    EXPECT_EQ(view.logEntries().size(), logged);
}

INSTANTIATE_TEST_SUITE_P(SwitchOpenOrNot, NotReadyTest, ::testing::Bool(),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param ? "Open" : "NotFound");
                         });

TEST_F(UserActionsTest, SettingShowsTheWindowAndItsExitHidesIt) {
    startUp();
    QAction* setting = menuItem(view.trayMenu(), "Setting1");
    ASSERT_NE(setting, nullptr);
    setting->trigger();
    setting->trigger();
    EXPECT_TRUE(view.window().isVisible()) << "Setting twice leaves the window shown";

    QTest::mouseClick(widget<QAbstractButton>("SettingExit"), Qt::LeftButton);
    EXPECT_FALSE(view.window().isVisible());
    EXPECT_FALSE(view.quitRequested()) << "the program lives on in the tray";

    setting->trigger();
    EXPECT_TRUE(view.window().isVisible());
}

TEST_F(UserActionsTest, WindowManagerCloseIsRefusedUntilExitWasChosen) {
    startUp();
    const auto registered = hotkeys.registered;
    view.showMainWindow();
    EXPECT_FALSE(windowManagerCloses(view.window()));
    EXPECT_TRUE(view.window().isVisible());
    EXPECT_FALSE(view.quitRequested());
    EXPECT_EQ(hotkeys.registered, registered);

    menuItem(view.trayMenu(), "exit1")->trigger();
    EXPECT_TRUE(windowManagerCloses(view.window()));
}

TEST_F(UserActionsTest, CloseMadeByTheProgramGoesAheadWithoutAskingTheForm) {
    startUp();
    const auto registered = hotkeys.registered;
    view.showMainWindow();
    EXPECT_TRUE(view.window().close());
    EXPECT_FALSE(view.window().isVisible());
    EXPECT_FALSE(view.quitRequested());
    EXPECT_EQ(hotkeys.registered, registered);
}

TEST_F(UserActionsTest, ExitFromTheTrayMenuEndsTheEventLoopWithTheWindowShown) {
    startUp();
    view.showMainWindow();
    menuItem(view.trayMenu(), "exit1")->trigger();
    EXPECT_TRUE(view.quitRequested());
    EXPECT_TRUE(hotkeys.registered.empty());
    EXPECT_FALSE(timer.enabled());

    // The loop that runs next ends by itself with code 0; the guard would end it with 1.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(UserActionsTest, PickingADigitRunsTheChangeHandlerOnceAndCodeSelectionsDoNot) {
    {
        std::ofstream settings(folder.path() / "sorvane.INI");
        settings << "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n";
    }
    startUp();
    ASSERT_EQ(view.itemIndex(Control::PC1HotKeyBox), 2);
    const auto unregisterCalls = [&] {
        return std::count(hotkeys.calls.begin(), hotkeys.calls.end(), "unregister 4098");
    };
    const auto before = unregisterCalls();

    view.setItemIndex(Control::PC1HotKeyBox, 5);  // from code: not the user's pick
    EXPECT_EQ(unregisterCalls(), before);
    view.setItemIndex(Control::PC1HotKeyBox, 2);

    // The user steps to 1 in the audio list, the digit of the KVM hotkey, and settles there
    // with Return: the two swap, and the form's own change of the KVM list does not run the
    // handler a second time.
    view.showMainWindow();
    auto* audioBox = widget<QComboBox>("PC1HotKeyBox");
    audioBox->setFocus();
    QTest::keyClick(audioBox, Qt::Key_Up);
    EXPECT_EQ(unregisterCalls(), before) << "a step is not yet a choice";
    QTest::keyClick(audioBox, Qt::Key_Return);
    EXPECT_EQ(view.itemIndex(Control::PC1HotKeyBox), 1);
    EXPECT_EQ(view.itemIndex(Control::KVMHotKeyBox), 2);
    EXPECT_EQ(unregisterCalls(), before + 1);
    EXPECT_EQ(hotkeys.keyOf(HOTKEY_AUDIO), 0x31u);  // the key 1
    EXPECT_EQ(hotkeys.keyOf(HOTKEY_KVM), 0x32u);
}

}  // namespace
}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// Start-up order and guards, and the three ways Sorvane is asked to end.
#include <stdexcept>

#include "app/process_guard.h"
#include "form_fixture.h"

namespace sorvane::test {
namespace {

using StartupExitTest = FormTest;

// Only FormCreate runs here and no timer tick, so the checks see the state before the first search
// for the switch.
TEST_F(StartupExitTest, StartUpLeavesTheWindowHiddenTheTrayOffLineAndTheSearchRunning) {
    form().FormCreate();
    EXPECT_FALSE(form().terminateRequested());
    EXPECT_EQ(form().DeviceReady, kNoDevice);
    // The first image set is checked, not the latest, so a later change cannot hide a wrong start.
    EXPECT_EQ(view.trayHistory.front(), kTrayOffLine);
    EXPECT_FALSE(view.shown);
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval, 2000);
    EXPECT_EQ(view.text(Control::HIDStart), "Stop");
    // A first start, with no settings file: each hotkey its own digit.
    ASSERT_EQ(hotkeys.registered.size(), 3u);
    // 0x31 to 0x33 are the key codes of the digits 1 to 3.
    EXPECT_EQ(hotkeys.registered.at(HOTKEY_KVM).second, 0x31u);
    EXPECT_EQ(hotkeys.registered.at(HOTKEY_AUDIO).second, 0x32u);
    EXPECT_EQ(hotkeys.registered.at(HOTKEY_ALL).second, 0x33u);
    // FormCreate tries the title lock alone; the process guard takes its own lock under another
    // name, through acquireProcessGuard.
    EXPECT_EQ(locks.tried, std::vector<std::string>{"Sorvane"});
    ASSERT_NE(form().ReadThread, nullptr);
    EXPECT_FALSE(form().ReadThread->Started()) << "the reader waits for the first connection";
}

TEST_F(StartupExitTest, TheGuardsLetOneCopyRun) {
    EXPECT_EQ(acquireProcessGuard(locks), ProcessGuard::Held);
    EXPECT_EQ(locks.tried.back(), "Zemrik-Sorvane");
    locks.unavailable = true;
    EXPECT_EQ(acquireProcessGuard(locks), ProcessGuard::Off)
        << "no lock at all does not stop the program, and is not taken as held";
    // The locks are still marked unavailable here, so a lock held elsewhere takes precedence over
    // having no lock at all.
    locks.heldElsewhere.insert("Zemrik-Sorvane");
    EXPECT_EQ(acquireProcessGuard(locks), ProcessGuard::HeldElsewhere);

    // Another program holds the title: this copy gives way without starting anything.
    locks.heldElsewhere = {"Sorvane"};
    form().FormCreate();
    EXPECT_TRUE(form().terminateRequested());
    EXPECT_EQ(locks.broughtForward, std::vector<std::string>{"Sorvane"});
    EXPECT_FALSE(timer.enabled());
    // The call log is checked rather than the registered set, so even an unregister would show.
    EXPECT_TRUE(hotkeys.calls.empty());
    EXPECT_FALSE(view.shown);
}

TEST_F(StartupExitTest, ExitEndsAtOnceAndLetsTheHotkeysGo) {
    form().FormCreate();
    form().exit1Click();
    EXPECT_EQ(form().DeviceReady, kDeviceReadyExitRequested);
    EXPECT_EQ(view.quits, 1);
    // Choosing exit in the program itself needs no confirmation, unlike a close request that
    // arrives through AppMessageFilter.
    EXPECT_TRUE(messageBox.questions.empty());
    EXPECT_FALSE(timer.enabled());
    EXPECT_TRUE(hotkeys.registered.empty());
    // Only the tail of the log is compared: the three releases must be the last calls, in this
    // order.
    EXPECT_EQ(std::vector<std::string>(hotkeys.calls.end() - 3, hotkeys.calls.end()),
              (std::vector<std::string>{"unregister 4097", "unregister 4098", "unregister 4099"}));
}

TEST_F(StartupExitTest, AWindowCloseIsRefusedUnlessExitWasChosen) {
    form().FormCreate();
    form().Setting1Click();
    // False means the close was refused; the window stays shown and the search goes on.
    EXPECT_FALSE(form().WMClose());
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.quits, 0);
    EXPECT_TRUE(timer.enabled());
}

TEST_F(StartupExitTest, ACloseRequestFromAnotherProgramIsConfirmed) {
    form().FormCreate();
    messageBox.answer = false;
    // True means the filter swallowed the message, so a "no" leaves the program running.
    EXPECT_TRUE(form().AppMessageFilter(AppMessage::Close));
    EXPECT_EQ(messageBox.questions, std::vector<std::string>{"Really Close??"});
    EXPECT_EQ(view.quits, 0);
    EXPECT_TRUE(timer.enabled());

    // One question at a time: a second request while the first is open asks nothing more.
    messageBox.onQuestion = [&] {
        messageBox.onQuestion = nullptr;
        // This runs inside the outer question, before its answer is returned, and is swallowed
        // without a question of its own.
        EXPECT_TRUE(form().AppMessageFilter(AppMessage::Close));
    };
    messageBox.answer = true;
    EXPECT_FALSE(form().AppMessageFilter(AppMessage::Destroy));
    // One question was refused earlier and one confirmed now; the nested request would have made
    // it three.
    EXPECT_EQ(messageBox.questions.size(), 2u);
    EXPECT_EQ(view.quits, 1);
    EXPECT_EQ(form().DeviceReady, kNoDevice) << "the exit marker keeps its value";
    EXPECT_TRUE(hotkeys.registered.empty());

    EXPECT_FALSE(form().AppMessageFilter(AppMessage::Other));
}

TEST_F(StartupExitTest, AConfirmedCloseRequestToTheMainWindowLeavesItToTheWindow) {
    form().FormCreate();
    messageBox.answer = true;
    for (const AppMessage message : {AppMessage::Close, AppMessage::Destroy}) {
        // False passes the message on to the window. Each of the two asks its own question, as an
        // earlier "yes" is not remembered.
        EXPECT_FALSE(form().AppMessageFilter(message, AppMessageTarget::Window));
    }
    EXPECT_EQ(messageBox.questions.size(), 2u);
    // The confirmation did not count as choosing exit, so the window still refuses to close and
    // the hotkeys stay registered.
    EXPECT_FALSE(form().WMClose());
    EXPECT_EQ(view.quits, 0);
    EXPECT_TRUE(timer.enabled());
    EXPECT_FALSE(hotkeys.registered.empty());
}

}  // namespace
}  // namespace sorvane::test

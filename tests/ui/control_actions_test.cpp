// SPDX-License-Identifier: MIT
// Which of the form's handlers a user's action on each control of the window runs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/recorded_events.h"
#include "ui/control_actions.h"
#include "ui/window_layout.h"

namespace sorvane {
namespace {

// Passes controls to forwardUserAction(), each with a fresh RecordedEvents, and compares what was
// recorded. Buttons must reach a handler of their own, while the digit boxes share one and are
// told apart by the sender. The last test takes its controls from the layout table instead of a
// fixed list, so a button or digit box added there without a handler fails it.
TEST(ControlActions, EachButtonRunsItsOwnClickHandler) {
    const std::pair<Control, const char*> buttons[] = {
        {Control::Button_KVM, "Button_KVMClick"}, {Control::Button_OTP, "Button_OTPClick"},
        {Control::Button_All, "Button_AllClick"}, {Control::Button3, "Button3Click"},
        {Control::Button4, "Button4Click"},       {Control::SettingExit, "SettingExitClick"},
        {Control::HIDStart, "HIDStartClick"},     {Control::HIDWrite, "HIDWriteClick"},
        {Control::HIDEcho, "HIDEchoClick"},
    };
    for (const auto& [button, handler] : buttons) {
        test::RecordedEvents form;
        EXPECT_TRUE(forwardUserAction(form, button)) << handler;
        EXPECT_EQ(form.calls, std::vector<std::string>{handler});
    }
}

TEST(ControlActions, EveryDigitBoxRunsTheSharedChangeHandlerAsItsSender) {
    for (const Control box : {Control::KVMHotKeyBox, Control::PC1HotKeyBox, Control::PC2HotKeyBox,
                              Control::PC3HotKeyBox, Control::PC4HotKeyBox}) {
        test::RecordedEvents form;
        EXPECT_TRUE(forwardUserAction(form, box));
        EXPECT_EQ(form.calls, std::vector<std::string>{"PC1HotKeyBoxChange"});
        // The handler's name is the same for all five boxes, so only the recorded sender shows
        // which one acted.
        EXPECT_EQ(form.picks, std::vector<Control>{box});
    }
}

TEST(ControlActions, EveryButtonAndBoxOfTheLayoutHasAHandlerAndNothingElseDoes) {
    for (const ControlPlace& place : mainWindowLayout()) {
        if (!place.control) {
            continue;
        }
        test::RecordedEvents form;
        // The kind alone decides what is expected: labels, fields, the memo and the group must
        // return false and record nothing.
        const bool acts = place.kind == ControlKind::Button || place.kind == ControlKind::DigitBox;
        EXPECT_EQ(forwardUserAction(form, *place.control), acts) << place.name;
        EXPECT_EQ(form.calls.size(), acts ? 1u : 0u) << place.name;
    }
}

}  // namespace
}  // namespace sorvane

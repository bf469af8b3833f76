// SPDX-License-Identifier: MIT
// Which key events make a hotkey for the keys service, and where its digits come from.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "fakes/temp_folder.h"
#include "keys/hotkey_digits.h"
#include "keys/key_combos.h"

namespace sorvane {
namespace {

struct Stroke {
    int keyboard;
    Key key;
    KeyAction action;
};

constexpr KeyAction P = KeyAction::Press;
constexpr KeyAction R = KeyAction::Release;

// The hotkeys (indices into kHotkeyBindings) that a sequence of strokes fires.
std::vector<std::size_t> fired(KeyCombos& combos, const std::vector<Stroke>& strokes) {
    std::vector<std::size_t> hotkeys;
    for (const Stroke& s : strokes) {
        if (const std::optional<std::size_t> hotkey = combos.feed(s.keyboard, s.key, s.action)) {
            hotkeys.push_back(*hotkey);
        }
    }
    return hotkeys;
}

TEST(KeyCombosTest, CtrlAltDigitWithNoOtherModifier) {
    struct Case {
        const char* what;
        std::vector<Stroke> strokes;
        std::vector<std::size_t> hotkeys;
    };
    const Case cases[] = {
        {"left Ctrl, left Alt, 1",
         {{0, Key::LeftCtrl, P}, {0, Key::LeftAlt, P}, {0, Key::Digit1, P}},
         {0}},
        {"right Ctrl, right Alt, 2",
         {{0, Key::RightCtrl, P}, {0, Key::RightAlt, P}, {0, Key::Digit2, P}},
         {1}},
        {"Alt first, then Ctrl, 3",
         {{0, Key::RightAlt, P}, {0, Key::LeftCtrl, P}, {0, Key::Digit3, P}},
         {2}},
        {"Ctrl, 1", {{0, Key::LeftCtrl, P}, {0, Key::Digit1, P}}, {}},
        {"Alt, 1", {{0, Key::LeftAlt, P}, {0, Key::Digit1, P}}, {}},
        {"Ctrl, Alt, Shift, 1",
         {{0, Key::LeftCtrl, P},
          {0, Key::LeftAlt, P},
          {0, Key::RightShift, P},
          {0, Key::Digit1, P}},
         {}},
        {"Ctrl, Alt, Meta, 1",
         {{0, Key::LeftCtrl, P}, {0, Key::LeftAlt, P}, {0, Key::LeftMeta, P}, {0, Key::Digit1, P}},
         {}},
        {"Ctrl, Alt, 9 (unbound)",
         {{0, Key::LeftCtrl, P}, {0, Key::LeftAlt, P}, {0, Key::Digit9, P}},
         {}},
        {"Ctrl released before 1",
         {{0, Key::LeftCtrl, P}, {0, Key::LeftAlt, P}, {0, Key::LeftCtrl, R}, {0, Key::Digit1, P}},
         {}},
        {"Shift let go again before 1",
         {{0, Key::LeftShift, P},
          {0, Key::LeftCtrl, P},
          {0, Key::LeftAlt, P},
          {0, Key::LeftShift, R},
          {0, Key::Digit1, P}},
         {0}},
        {"the digit held: repeats switch nothing",
         {{0, Key::LeftCtrl, P},
          {0, Key::LeftAlt, P},
          {0, Key::Digit1, P},
          {0, Key::Digit1, KeyAction::Repeat},
          {0, Key::Digit1, R},
          {0, Key::Digit2, P}},
         {0, 1}},
        {"both Ctrl down, one let go: the other still counts",
         {{0, Key::LeftCtrl, P},
          {0, Key::RightCtrl, P},
          {0, Key::LeftCtrl, R},
          {0, Key::LeftAlt, P},
          {0, Key::Digit1, P}},
         {0}},
        {"Ctrl on one keyboard, Alt and 1 on another",
         {{0, Key::LeftCtrl, P}, {1, Key::LeftAlt, P}, {1, Key::Digit1, P}},
         {0}},
        {"Shift on another keyboard spoils it",
         {{2, Key::LeftShift, P}, {0, Key::LeftCtrl, P}, {0, Key::LeftAlt, P}, {0, Key::Digit1, P}},
         {}},
        {"a digit found down after an overflow",
         {{0, Key::LeftCtrl, KeyAction::FoundDown},
          {0, Key::LeftAlt, KeyAction::FoundDown},
          {0, Key::Digit1, KeyAction::FoundDown},
          {0, Key::Digit1, R},
          {0, Key::Digit2, P}},
         {1}},
        {"Ctrl found up after an overflow",
         {{0, Key::LeftCtrl, P},
          {0, Key::LeftAlt, P},
          {0, Key::LeftCtrl, KeyAction::FoundUp},
          {0, Key::Digit1, P}},
         {}},
        {"other keys change nothing",
         {{0, Key::LeftCtrl, P},
          {0, Key::Other, P},
          {0, Key::LeftAlt, P},
          {0, Key::Other, R},
          {0, Key::Digit3, P}},
         {2}},
    };
    for (const Case& c : cases) {
        KeyCombos combos;
        EXPECT_EQ(fired(combos, c.strokes), c.hotkeys) << c.what;
    }
}

TEST(KeyCombosTest, AForgottenKeyboardHoldsNothing) {
    KeyCombos combos;
    fired(combos, {{4, Key::LeftCtrl, P}, {4, Key::LeftAlt, P}, {5, Key::LeftShift, P}});
    combos.forget(5);
    EXPECT_EQ(fired(combos, {{0, Key::Digit1, P}}), std::vector<std::size_t>{0});
    combos.forget(4);
    EXPECT_TRUE(fired(combos, {{0, Key::Digit2, P}}).empty());
}

TEST(KeyCombosTest, TheDigitsDecideAndTheFirstHotkeyKeepsAShared) {
    KeyCombos combos(HotkeyDigits{7, 7, 0});
    const std::vector<Stroke> down = {{0, Key::LeftCtrl, P}, {0, Key::LeftAlt, P}};
    fired(combos, down);
    EXPECT_EQ(fired(combos, {{0, Key::Digit7, P}, {0, Key::Digit0, P}, {0, Key::Digit1, P}}),
              (std::vector<std::size_t>{0, 2}));
    // A value that is no digit binds no key.
    combos.setDigits(HotkeyDigits{17, -1, 10});
    for (int d = 0; d <= 9; ++d) {
        EXPECT_TRUE(
            fired(combos, {{0, static_cast<Key>(static_cast<int>(Key::Digit0) + d), P}}).empty());
    }
}

TEST(HotkeyDigitsTest, TheMachineSettingsReadAsTheUsersDo) {
    test::TempFolder folder;
    const std::string path = (folder.path() / "sorvane.INI").string();
    EXPECT_EQ(readHotkeyDigits(path), (HotkeyDigits{1, 2, 3})) << "no file";
    std::ofstream(path) << "[HotKey]\nKey0=4\nKey2=x\n";
    EXPECT_EQ(readHotkeyDigits(path), (HotkeyDigits{4, 2, 3}));
    EXPECT_EQ(digitsText(HotkeyDigits{4, 2, 3}), "4 2 3");
}

}  // namespace
}  // namespace sorvane

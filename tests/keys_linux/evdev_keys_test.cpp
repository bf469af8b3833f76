// SPDX-License-Identifier: MIT
// What the service makes of evdev events and of a device's capabilities, and how it reads a
// keyboard: from a fake source that plays every kind of read, garbage included.
#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "keys/linux/evdev_keys.h"
#include "keys/linux/keyboard_events.h"

namespace sorvane {
namespace {

input_event ev(unsigned type, unsigned code, int value) {
    input_event event{};
    event.type = static_cast<unsigned short>(type);
    event.code = static_cast<unsigned short>(code);
    event.value = value;
    return event;
}

TEST(EvdevKeysTest, OnlyTheKeysOfTheRulesMeanAnything) {
    struct Row {
        input_event event;
        bool found;
        std::optional<std::pair<Key, KeyAction>> meaning;
    };
    const Row rows[] = {
        {ev(EV_KEY, KEY_LEFTCTRL, 1), false, {{Key::LeftCtrl, KeyAction::Press}}},
        {ev(EV_KEY, KEY_RIGHTALT, 0), false, {{Key::RightAlt, KeyAction::Release}}},
        {ev(EV_KEY, KEY_1, 2), false, {{Key::Digit1, KeyAction::Repeat}}},
        {ev(EV_KEY, KEY_9, 1), false, {{Key::Digit9, KeyAction::Press}}},
        {ev(EV_KEY, KEY_0, 1), false, {{Key::Digit0, KeyAction::Press}}},
        {ev(EV_KEY, KEY_RIGHTMETA, 1), true, {{Key::RightMeta, KeyAction::FoundDown}}},
        {ev(EV_KEY, KEY_LEFTSHIFT, 0), true, {{Key::LeftShift, KeyAction::FoundUp}}},
        // Other keys, the keypad's digits, other event types and values no key has.
        {ev(EV_KEY, KEY_A, 1), false, std::nullopt},
        {ev(EV_KEY, KEY_KP1, 1), false, std::nullopt},
        {ev(EV_KEY, 0xFFFF, 1), false, std::nullopt},
        {ev(EV_MSC, KEY_1, 1), false, std::nullopt},
        {ev(EV_REL, KEY_1, 1), false, std::nullopt},
        {ev(0x1F, KEY_1, 1), false, std::nullopt},
        {ev(EV_KEY, KEY_1, 3), false, std::nullopt},
        {ev(EV_KEY, KEY_1, -1), false, std::nullopt},
        {ev(EV_KEY, KEY_1, 2), true, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<KeyEvent> got = keyEventOf(row.event, row.found);
        SCOPED_TRACE(testing::Message() << "type " << row.event.type << " code " << row.event.code
                                        << " value " << row.event.value);
        ASSERT_EQ(got.has_value(), row.meaning.has_value());
        if (got) {
            EXPECT_EQ(got->key, row.meaning->first);
            EXPECT_EQ(got->action, row.meaning->second);
        }
    }
}

TEST(EvdevKeysTest, AKeyboardHasKeyEventsAndEveryLetter) {
    // As sysfs writes them on x86-64: the words of a USB keyboard, a laptop's keyboard, a
    // mouse, the power button and the lid switch.
    const std::string usbKeyboardEv = "120013";
    const std::string usbKeyboardKeys =
        "1000000000007 ff800000000007ff febeffdff3cfffff fffffffffffffffe";
    EXPECT_TRUE(hasKeyboardCapabilities(usbKeyboardEv, usbKeyboardKeys));
    EXPECT_TRUE(hasKeyboardCapabilities("120013",
                                        "402000000 3803078f800d001 feffffdfffefffff "
                                        "fffffffffffffffe"));
    EXPECT_FALSE(hasKeyboardCapabilities("17", "1f0000 0 0 0 0"));   // mouse buttons
    EXPECT_FALSE(hasKeyboardCapabilities("3", "10000000000000 0"));  // power button
    EXPECT_FALSE(hasKeyboardCapabilities("21", "0"));                // lid switch
    EXPECT_FALSE(hasKeyboardCapabilities("1", usbKeyboardKeys));     // no EV_KEY
    // A keyboard that lacks one letter (here Q, the lowest) is no keyboard to the service.
    EXPECT_FALSE(hasKeyboardCapabilities(usbKeyboardEv,
                                         "1000000000007 ff800000000007ff febeffdff3cfffff "
                                         "fffffffffffefffe"));
    // Text that is no bitmap.
    for (const char* garbage : {"", "zz", "12345678901234567", "-1", "0x1f"}) {
        EXPECT_FALSE(hasKeyboardCapabilities(garbage, usbKeyboardKeys)) << garbage;
        EXPECT_FALSE(hasKeyboardCapabilities(usbKeyboardEv, garbage)) << garbage;
    }
}

// Plays a list of reads, then says there is nothing more.
class FakeKeyboard final : public IKeyboardEvents {
public:
    void add(ReadStatus status, input_event event = {}) { reads_.emplace_back(status, event); }
    ReadStatus next(input_event& event) override {
        if (reads_.empty()) {
            return ReadStatus::Drained;
        }
        const auto [status, played] = reads_.front();
        reads_.pop_front();
        event = played;
        return status;
    }
    std::size_t left() const { return reads_.size(); }

private:
    std::deque<std::pair<ReadStatus, input_event>> reads_;
};

void press(FakeKeyboard& keyboard, std::initializer_list<unsigned> keys) {
    for (const unsigned key : keys) {
        keyboard.add(ReadStatus::Event, ev(EV_KEY, key, 1));
        keyboard.add(ReadStatus::Event, ev(EV_SYN, SYN_REPORT, 0));
    }
}

TEST(KeyboardEventsTest, HotkeysAmongOtherEventsAreFound) {
    KeyCombos combos;
    FakeKeyboard keyboard;
    keyboard.add(ReadStatus::Event, ev(EV_MSC, MSC_SCAN, 0x7001e));
    press(keyboard, {KEY_LEFTCTRL, KEY_RIGHTALT, KEY_2});
    keyboard.add(ReadStatus::Event, ev(EV_KEY, KEY_2, 2));  // held: no second switch
    keyboard.add(ReadStatus::Event, ev(EV_KEY, KEY_2, 0));
    keyboard.add(ReadStatus::Event, ev(EV_LED, LED_NUML, 1));
    press(keyboard, {KEY_3});
    const DrainResult result = drainKeyboard(keyboard, 7, combos);
    EXPECT_FALSE(result.gone);
    EXPECT_EQ(result.hotkeys, (std::vector<std::size_t>{1, 2}));
}

TEST(KeyboardEventsTest, AKeyboardThatGoesMidPressIsDroppedWithWhatItHeld) {
    KeyCombos combos;
    FakeKeyboard leaving;
    press(leaving, {KEY_LEFTCTRL, KEY_LEFTALT});
    leaving.add(ReadStatus::Gone);  // unplugged, or a read of no whole event
    press(leaving, {KEY_1});        // never read
    const DrainResult gone = drainKeyboard(leaving, 3, combos);
    EXPECT_TRUE(gone.gone);
    EXPECT_TRUE(gone.hotkeys.empty());
    EXPECT_EQ(leaving.left(), 2U);

    FakeKeyboard staying;
    press(staying, {KEY_1});
    EXPECT_TRUE(drainKeyboard(staying, 4, combos).hotkeys.empty())
        << "the gone keyboard's Ctrl and Alt still count";
}

TEST(KeyboardEventsTest, StateFoundAfterAnOverflowCountsButSwitchesNothing) {
    KeyCombos combos;
    FakeKeyboard keyboard;
    keyboard.add(ReadStatus::FoundEvent, ev(EV_KEY, KEY_LEFTCTRL, 1));
    keyboard.add(ReadStatus::FoundEvent, ev(EV_KEY, KEY_LEFTALT, 1));
    keyboard.add(ReadStatus::FoundEvent, ev(EV_KEY, KEY_1, 1));
    EXPECT_TRUE(drainKeyboard(keyboard, 1, combos).hotkeys.empty());
    press(keyboard, {KEY_3});
    EXPECT_EQ(drainKeyboard(keyboard, 1, combos).hotkeys, std::vector<std::size_t>{2});
}

TEST(KeyboardEventsTest, AKeyboardThatNeverStopsLeavesRoomForTheOthers) {
    KeyCombos combos;
    FakeKeyboard chatty;
    for (int i = 0; i < 300; ++i) {
        chatty.add(ReadStatus::Event, ev(EV_KEY, KEY_A, i % 2));
    }
    drainKeyboard(chatty, 1, combos, 256);
    EXPECT_EQ(chatty.left(), 44U);
}

}  // namespace
}  // namespace sorvane

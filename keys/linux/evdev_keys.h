// SPDX-License-Identifier: MIT
// What an evdev event means to the hotkey rules: a key they know, pressed, released or held,
// or nothing at all. Every event that is not a key of theirs (other keys, relative motion,
// LEDs, codes and values this code has never heard of) means nothing.
#pragma once

#include <linux/input.h>

#include <optional>
#include <string>

#include "keys/key_combos.h"

namespace sorvane {

struct KeyEvent {
    Key key;
    KeyAction action;
};

// `found` marks an event that tells a key's state anew after the kernel dropped events.
std::optional<KeyEvent> keyEventOf(const input_event& event, bool found = false);

// Whether the device with these capabilities (the hex words of sysfs's capabilities/ev and
// capabilities/key, most significant word first) is a keyboard: one with key events and
// all the letter keys. Mice, power buttons, lid switches and game pads are not.
bool hasKeyboardCapabilities(const std::string& evWords, const std::string& keyWords);

}  // namespace sorvane

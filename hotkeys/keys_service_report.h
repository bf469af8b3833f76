// SPDX-License-Identifier: MIT
// The one message between a session's Sorvane and the keys service (sorvane-keys): which
// digits the program's hotkeys use and which of them it holds, so that the service leaves
// those to it and switches for the rest. Both sides read and write it here.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hotkeys/hotkey_bindings.h"

namespace sorvane {

// What a session's Sorvane tells the service: its three digits (a hotkey whose key is no
// digit has none) and which of the hotkeys it holds.
struct SessionReport {
    std::array<std::optional<int>, kHotkeyCount> digits{};
    std::array<bool, kHotkeyCount> held{};
};

// The longest message the service reads; anything longer is refused.
inline constexpr std::size_t kMaxReportLength = 64;

// "hotkeys <session id> <three digits> <three holds>\n", e.g. "hotkeys c2 123 110\n": a digit
// is 0 to 9, or '-' for none; a hold is 1 (held) or 0. Nothing for anything else, including
// a message without its line end, one with more after it, or one longer than the limit.
std::optional<std::pair<std::string, SessionReport>> parseSessionReport(std::string_view message);
// The message for a report (the program's side).
std::string sessionReportMessage(const std::string& sessionId, const SessionReport& report);

}  // namespace sorvane

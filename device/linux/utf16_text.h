// SPDX-License-Identifier: MIT
// Device strings as the HID interface hands them over: UTF-16, limited in length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf_text.h"

namespace sorvane {

// The longest string a HID string request returns, in UTF-16 code units.
inline constexpr std::size_t kMaxHidStringUnits = 255;

// A device string from sysfs (UTF-8) as the HID interface would hand it over: strict UTF-8 to
// UTF-16, cut to the HID limit without splitting a character. Nothing for invalid input.
inline std::optional<std::u16string> hidStringFromUtf8(std::string_view text) {
    return utf8ToUtf16(text, kMaxHidStringUnits);
}

}  // namespace sorvane

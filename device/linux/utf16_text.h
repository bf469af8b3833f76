// SPDX-License-Identifier: MIT
// Device strings as the HID interface hands them over: UTF-16, limited in length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// The longest string a HID string request returns, in UTF-16 code units.
inline constexpr std::size_t kMaxHidStringUnits = 255;

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) to UTF-16, cut to
// at most `maxUnits` code units without splitting a character. Nothing for invalid input,
// even when the invalid part lies beyond the cut.
std::optional<std::u16string> utf8ToUtf16(std::string_view text,
                                          std::size_t maxUnits = kMaxHidStringUnits);

}  // namespace sorvane

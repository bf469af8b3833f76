// SPDX-License-Identifier: MIT
// UTF-8 and UTF-16, converted by hand: the same on every platform, with no system call.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

inline constexpr bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline constexpr bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// The code point that a high and a low surrogate stand for together.
inline constexpr char32_t codePointFromSurrogates(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
           (static_cast<char32_t>(low) - 0xDC00);
}

// Appends the UTF-8 form of one code point (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) to UTF-16, cut to
// at most `maxUnits` code units without splitting a character. Nothing for invalid input,
// even when the invalid part lies beyond the cut.
std::optional<std::u16string> utf8ToUtf16(std::string_view text, std::size_t maxUnits);

}  // namespace sorvane

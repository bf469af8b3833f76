// SPDX-License-Identifier: MIT
// Narrow text is the platform's own 8-bit text: UTF-8 on Linux, the ANSI code page on
// Windows. Device strings arrive as UTF-16. What differs between the platforms is in
// device/linux/narrow_text.cpp and device/windows/narrow_text.cpp; the build takes the one of
// the platform it builds for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane {

// The device search's GUID line, a printf format: "HID", one character, then the GUID. The
// character is narrow text: its UTF-8 bytes on Linux; on Windows its two bytes in code page
// 950, kept as they stand whatever the code page of the machine.
const char* guidLogFormat();

// Appends the narrow form of one character (one UTF-16 unit, or a surrogate pair) to `out`.
// False when narrow text has no form for it: no stand-in character and no look-alike is put
// there.
bool appendNarrowCharacter(std::string& out, std::u16string_view character);

// Converts a device string (ending at its first NUL, if any) to at most maxBytes of narrow
// text, cut at a whole character. A string that cannot be converted (a lone surrogate) gives
// an empty text, and so does, on Windows, a character that the ANSI code page lacks.
std::string narrowFromDeviceString(const std::u16string& text, std::size_t maxBytes);

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Narrow text is the platform's own 8-bit text: UTF-8 on Linux, the ANSI code page on
// Windows. Device strings arrive as UTF-16.
#pragma once

#include <cstddef>
#include <string>

namespace sorvane {

// The character that the device search's GUID line puts after "HID", in narrow text.
#ifdef _WIN32
inline constexpr const char* kGuidLogFormat =
    "HID\xAA\xBA:%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x-%02x%02x\n";
#else
inline constexpr const char* kGuidLogFormat =
    "HID\xE7\x9A\x84:%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x-%02x%02x\n";
#endif

// Converts a device string (ending at its first NUL, if any) to at most maxBytes of narrow
// text, cut at a whole character. A string that cannot be converted (a lone surrogate) gives
// an empty text, and so does, on Windows, a character that the ANSI code page lacks.
std::string narrowFromDeviceString(const std::u16string& text, std::size_t maxBytes);

}  // namespace sorvane

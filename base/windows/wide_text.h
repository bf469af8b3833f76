// SPDX-License-Identifier: MIT
// Text at the edge of the Win32 API, which speaks wide text (UTF-16). The program's own text
// is narrow: in the system's ANSI code page for what the form, the device layer, the controls
// and the log show; in UTF-8 for file names, command arguments and console output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// The ANSI code page. A byte sequence that the code page cannot map becomes its default
// character; nothing is dropped.
std::wstring wideFromNarrow(std::string_view text);
std::string narrowFromWide(std::wstring_view text);

// Whether a character that the ANSI code page lacks may be given as a look-alike ("a" for
// a with macron), as Windows does by default.
enum class LookAlikes { Allowed, Refused };

// The ANSI code page, only when every character has its own form there: nothing when the
// code page's default character would have to stand in for one (or, with LookAlikes::Refused,
// a look-alike), or when the text cannot be converted.
std::optional<std::string> narrowFromWideExactly(std::wstring_view text, LookAlikes lookAlikes);

// UTF-8. What is not valid UTF-8 or UTF-16 becomes U+FFFD, as Windows converts it.
std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

}  // namespace sorvane

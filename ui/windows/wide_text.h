// SPDX-License-Identifier: MIT
// The controls hold wide text; the form, the device layer and the log speak narrow text in the
// system's ANSI code page. These convert at the view's edge.
#pragma once

#include <string>

namespace sorvane::win32 {

// A byte sequence that the code page cannot map becomes its default character; nothing is
// dropped.
std::wstring wideFromNarrow(const std::string& text);
std::string narrowFromWide(const std::wstring& text);

}  // namespace sorvane::win32

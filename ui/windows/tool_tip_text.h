// SPDX-License-Identifier: MIT
// The tray tooltip as Windows shows it: the shell holds 127 characters, so the form's text is
// put in shorter words and then cut after the last whole line that fits.
#pragma once

#include <cstddef>
#include <string>

namespace sorvane {

inline constexpr std::size_t kToolTipLimit = 127;

std::wstring windowsToolTip(const std::string& text);

}  // namespace sorvane

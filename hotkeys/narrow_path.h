// SPDX-License-Identifier: MIT
// File names as the platform's narrow text (the ANSI code page on Windows, UTF-8 on Linux).
// std::filesystem on Windows would take the bytes of a narrow name as Latin-1, which is not
// what the system means by them; these conversions go through the code page instead.
#pragma once

#include <filesystem>
#include <string>

namespace sorvane {

std::filesystem::path pathFromNarrow(const std::string& narrow);
std::string narrowFromPath(const std::filesystem::path& path);

}  // namespace sorvane

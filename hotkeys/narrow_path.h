// SPDX-License-Identifier: MIT
// File names as narrow text: UTF-8 on every platform. On Windows the names are wide; the ANSI
// code page cannot hold every user's name (a Greek user folder on a Western system), so a
// path is never passed through it. std::filesystem on Windows would take the bytes of a
// narrow name as Latin-1; these conversions read them as UTF-8.
#pragma once

#include <filesystem>
#include <string>

namespace sorvane {

std::filesystem::path pathFromNarrow(const std::string& narrow);
std::string narrowFromPath(const std::filesystem::path& path);

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// File names as narrow text: UTF-8 on every platform. On Windows the names are wide; the ANSI
// code page cannot hold every user's name (a Greek user folder on a Western system), so a
// path is never passed through it. std::filesystem on Windows would take the bytes of a
// narrow name as Latin-1; these conversions read them as UTF-8.
// How each platform writes its files is in hotkeys/linux/file_conventions.cpp and
// hotkeys/windows/file_conventions.cpp; the build takes the one of the platform it builds for.
#pragma once

#include <filesystem>
#include <string>

namespace sorvane {

std::filesystem::path pathFromNarrow(const std::string& narrow);
std::string narrowFromPath(const std::filesystem::path& path);

// The characters that separate the folders of a narrow path: "/" on Linux, "\\/" on Windows.
const char* narrowPathSeparators();

}  // namespace sorvane

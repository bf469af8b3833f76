// SPDX-License-Identifier: MIT
// Files on Windows: names are wide text, both slashes separate folders, lines end in "\r\n".
#include "base/windows/wide_text.h"
#include "hotkeys/ini_file.h"
#include "hotkeys/narrow_path.h"

namespace sorvane {

std::filesystem::path pathFromNarrow(const std::string& narrow) {
    return std::filesystem::path(wideFromUtf8(narrow));
}

std::string narrowFromPath(const std::filesystem::path& path) {
    return utf8FromWide(path.native());
}

const char* narrowPathSeparators() {
    return "\\/";
}

const char* systemNewline() {
    return "\r\n";
}

}  // namespace sorvane

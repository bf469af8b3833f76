// SPDX-License-Identifier: MIT
// Files on Linux: a path's bytes are its name, "/" separates folders, lines end in "\n".
#include "hotkeys/ini_file.h"
#include "hotkeys/narrow_path.h"

namespace sorvane {

std::filesystem::path pathFromNarrow(const std::string& narrow) {
    return std::filesystem::path(narrow);
}

std::string narrowFromPath(const std::filesystem::path& path) {
    return path.string();
}

const char* narrowPathSeparators() {
    return "/";
}

const char* systemNewline() {
    return "\n";
}

}  // namespace sorvane

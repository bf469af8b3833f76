// SPDX-License-Identifier: MIT
#include "hotkeys/narrow_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sorvane {

#ifdef _WIN32

// Converts file names between UTF-8 text and paths: on Windows through wide text, with one call to
// measure and a second to convert, and elsewhere by passing the bytes through unchanged.
std::filesystem::path pathFromNarrow(const std::string& narrow) {
    // The conversion call treats a length of 0 as an error, so an empty name is answered here.
    if (narrow.empty()) {
        return {};
    }
    const int size = static_cast<int>(narrow.size());
    // With no output buffer the call only returns the length needed. The input size is given
    // explicitly, so no terminator is counted: "é" is 2 bytes in and 1 wide character out.
    const int length = MultiByteToWideChar(CP_UTF8, 0, narrow.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, narrow.data(), size, wide.data(), length);
    return std::filesystem::path(wide);
}

std::string narrowFromPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

#else

std::filesystem::path pathFromNarrow(const std::string& narrow) {
    return std::filesystem::path(narrow);
}

std::string narrowFromPath(const std::filesystem::path& path) {
    return path.string();
}

#endif

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "base/windows/wide_text.h"

#include <windows.h>

namespace sorvane {

namespace {

// Converts in two passes: the first call has no buffer and only returns the length, the second
// fills a string of that size. Empty text and a failed measurement both give an empty string.
std::wstring wideFrom(UINT codePage, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    // The explicit size means no terminator is counted: plain "abc" gives 3 units.
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), needed);
    return wide;
}

// The two passes of wideFrom in the other direction; the last two arguments stay null because
// CP_UTF8 rejects them otherwise.
std::string narrowFrom(UINT codePage, std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::wstring wideFromNarrow(std::string_view text) {
    return wideFrom(CP_ACP, text);
}

std::string narrowFromWide(std::wstring_view text) {
    return narrowFrom(CP_ACP, text);
}

std::optional<std::string> narrowFromWideExactly(std::wstring_view text, LookAlikes lookAlikes) {
    // Windows returns 0 for a zero length, which below would read as failure, so empty text
    // succeeds here.
    if (text.empty()) {
        return std::string();
    }
    // With this flag a look-alike becomes the default character instead, so usedDefault reports it
    // too.
    const DWORD flags = lookAlikes == LookAlikes::Refused ? WC_NO_BEST_FIT_CHARS : 0;
    const int size = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return std::nullopt;
    }
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(CP_ACP, flags, text.data(), size, narrow.data(), needed,
                                            nullptr, &usedDefault);
    // One substituted character is enough to discard the whole result.
    if (written <= 0 || usedDefault) {
        return std::nullopt;
    }
    narrow.resize(static_cast<std::size_t>(written));
    return narrow;
}

std::wstring wideFromUtf8(std::string_view text) {
    return wideFrom(CP_UTF8, text);
}

std::string utf8FromWide(std::wstring_view text) {
    return narrowFrom(CP_UTF8, text);
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "device/narrow_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sorvane {

namespace {

#ifdef _WIN32
// Appends the ANSI code page's form of one character (one or two UTF-16 units). False when
// the code page has no form for it: no stand-in character and no look-alike is put there.
bool appendNarrow(std::string& out, const char16_t* units, int count) {
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(units),
                            count, bytes, sizeof bytes, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) {
        return false;
    }
    out.append(bytes, static_cast<std::size_t>(length));
    return true;
}
#else
// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
#endif

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::string narrowFromDeviceString(const std::u16string& text, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && text[i] != u'\0'; ++i) {
        const std::size_t first = i;
        if (isHighSurrogate(text[i])) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) {
                return {};
            }
            ++i;
        } else if (isLowSurrogate(text[i])) {
            return {};
        }
        std::string one;
#ifdef _WIN32
        if (!appendNarrow(one, text.data() + first, static_cast<int>(i + 1 - first))) {
            return {};
        }
#else
        char32_t cp = text[first];
        if (i > first) {
            cp = 0x10000 + ((static_cast<char32_t>(text[first]) - 0xD800) << 10) +
                 (static_cast<char32_t>(text[i]) - 0xDC00);
        }
        appendUtf8(one, cp);
#endif
        if (out.size() + one.size() > maxBytes) {
            break;
        }
        out += one;
    }
    return out;
}

}  // namespace sorvane

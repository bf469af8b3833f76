// SPDX-License-Identifier: MIT
#include "device/narrow_text.h"

#include "base/utf_text.h"

namespace sorvane {

// Converts UTF-16 one whole character at a time, pairing surrogates here and leaving the encoding
// to appendNarrowCharacter. A character that cannot be converted empties the whole result.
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
        if (!appendNarrowCharacter(one, std::u16string_view(text).substr(first, i + 1 - first))) {
            return {};
        }
        // With maxBytes 4, two 3-byte characters keep only the first. Nothing after the cut is
        // examined, so a lone surrogate there does not empty the result.
        if (out.size() + one.size() > maxBytes) {
            break;
        }
        out += one;
    }
    return out;
}

}  // namespace sorvane

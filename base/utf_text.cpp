// SPDX-License-Identifier: MIT
#include "base/utf_text.h"

#include <cstdint>

namespace sorvane {

// Encodes single code points as UTF-8 and decodes whole UTF-8 texts to UTF-16. The decoder is
// strict: one malformed sequence refuses the whole text, even behind the point where the output
// was cut.
void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// maxUnits counts UTF-16 units, not characters or bytes. Text that is too long gives its
// beginning, not nullopt, and empty text gives an empty string.
std::optional<std::u16string> utf8ToUtf16(std::string_view text, std::size_t maxUnits) {
    std::u16string out;
    bool full = false;  // the cut has been reached; the rest is only validated
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[pos]);
        std::size_t length = 0;
        char32_t codePoint = 0;
        // The smallest code point that needs this length. The bytes C0 80 decode to 0, below 0x80,
        // and are refused as overlong.
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1Fu;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0Fu;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07u;
            minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        // Keeps the loop below from reading past the end of a truncated sequence.
        if (text.size() - pos < length) {
            return std::nullopt;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<std::uint8_t>(text[pos + i]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return std::nullopt;
        }
        // Moves on before the cut is tested, so that the continue below cannot repeat this
        // sequence for ever.
        pos += length;

        const std::size_t units = codePoint >= 0x10000 ? 2 : 1;
        // Once set, full stays set: with one unit left, a pair is dropped, and a shorter character
        // after it must not slip in behind the gap.
        if (full || out.size() + units > maxUnits) {
            full = true;
            continue;
        }
        if (units == 2) {
            // U+1F600 gives offset 0xF600, whose upper bits 0x3D make D83D and lower ten bits
            // 0x200 make DE00.
            const char32_t offset = codePoint - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return out;
}

}  // namespace sorvane

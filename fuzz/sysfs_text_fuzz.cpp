// SPDX-License-Identifier: MIT
// Sysfs attribute text: the numbers the kernel prints, the HID_ID line of a uevent and the
// device strings. The first byte picks the parser; the rest is the text. The number parsers
// are checked against a plain reference, the text conversion by converting back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf_text.h"
#include "device/linux/hidraw_node.h"
#include "device/linux/sysfs_file.h"
#include "fuzz/fuzz_check.h"

using sorvane::fuzz::require;

namespace {

// Blanks around, digits of the base in between, no overflow of `max`.
std::optional<std::uint32_t> referenceNumber(std::string_view text, int base, std::uint32_t max) {
    // A carriage return is not among the blanks, so "12\r" keeps it and is refused by the digit
    // check below.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // Text made only of blanks ends here; strtoull would turn it into 0 and make it look like a
    // number.
    if (text.empty()) {
        return std::nullopt;
    }
    // Each character is checked first because strtoull is more lenient: it would take a sign or,
    // in base 16, a "0x" prefix, and would stop quietly at the first bad character.
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(base == 16 && hexLetter)) {
            return std::nullopt;
        }
    }
    // Leading zeros must not count towards the length limit below. The last digit stays, so "000"
    // becomes "0".
    while (text.size() > 1 && text.front() == '0') {
        text.remove_prefix(1);
    }
    // The largest maximum, 4294967295, has ten decimal digits. Ten hex digits are 40 bits, so
    // strtoull cannot overflow and the comparison with max decides the rest.
    if (text.size() > 10) {
        return std::nullopt;
    }
    const unsigned long long value = std::strtoull(std::string(text).c_str(), nullptr, base);
    if (value > max) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Besides converting, this aborts on any unpaired surrogate, so each call also checks that the
// UTF-16 is well formed.
std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            require(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF,
                    "a lone high surrogate");
            // The increment consumes the low half, so the loop does not meet it again as a lone
            // one. For D83D DE00: 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else {
            require(c < 0xDC00 || c > 0xDFFF, "a lone low surrogate");
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t pick = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr std::uint32_t kMaxima[] = {0xFF, 0xFFFF, 0xFFFFFFFFu};
    // The low two bits pick the parser and the rest pick the maximum: 0x05 gives the decimal
    // parser with 0xFFFF.
    const std::uint32_t max = kMaxima[(pick >> 2) % 3];

    switch (pick & 3) {
        case 0:
            // Comparing optionals demands agreement on refusal as well as on the value.
            require(sorvane::parseHexAttribute(text, max) == referenceNumber(text, 16, max),
                    "hex attribute differs from the reference");
            break;
        case 1:
            require(sorvane::parseDecimalAttribute(text, max) == referenceNumber(text, 10, max),
                    "decimal attribute differs from the reference");
            break;
        case 2:
            if (const auto ids = sorvane::parseHidIdFromUevent(text)) {
                require(text.find("HID_ID=") != std::string_view::npos, "ids without HID_ID");
            }
            break;
        default: {
            // The cap runs from 0 to 63 UTF-16 units.
            const std::size_t maxUnits = pick >> 2;
            if (const auto converted = sorvane::utf8ToUtf16(text, maxUnits)) {
                require(converted->size() <= maxUnits, "converted text longer than its cap");
                const std::string back = toUtf8(*converted);
                // The cap may cut the text short, so only a matching beginning is required.
                require(text.substr(0, back.size()) == back,
                        "converted text is not the start of the original");
                // UTF-8 never yields more UTF-16 units than it has bytes, so this cap cuts
                // nothing. A capped conversion may therefore succeed only if the text beyond the
                // cut is valid too.
                const auto whole = sorvane::utf8ToUtf16(text, text.size() * 2);
                require(whole && toUtf8(*whole) == text, "valid text does not convert whole");
            }
            break;
        }
    }
    return 0;
}

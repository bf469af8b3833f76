// SPDX-License-Identifier: MIT
// Narrow text on Linux is UTF-8, which has a form for every character.
#include "device/narrow_text.h"

#include "base/utf_text.h"

namespace sorvane {

const char* guidLogFormat() {
    return "HID\xE7\x9A\x84:%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x-%02x%02x\n";
}

bool appendNarrowCharacter(std::string& out, std::u16string_view character) {
    appendUtf8(out, character.size() == 2 ? codePointFromSurrogates(character[0], character[1])
                                          : static_cast<char32_t>(character[0]));
    return true;
}

}  // namespace sorvane

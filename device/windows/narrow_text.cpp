// SPDX-License-Identifier: MIT
// Narrow text on Windows is the ANSI code page, which lacks most characters.
#include "device/narrow_text.h"

#include <optional>

#include "base/windows/wide_text.h"

namespace sorvane {

const char* guidLogFormat() {
    return "HID\xAA\xBA:%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x-%02x%02x\n";
}

bool appendNarrowCharacter(std::string& out, std::u16string_view character) {
    // wchar_t is UTF-16 on Windows.
    const std::wstring_view wide(reinterpret_cast<const wchar_t*>(character.data()),
                                 character.size());
    const std::optional<std::string> narrow = narrowFromWideExactly(wide, LookAlikes::Refused);
    if (!narrow) {
        return false;
    }
    out += *narrow;
    return true;
}

}  // namespace sorvane

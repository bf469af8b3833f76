// SPDX-License-Identifier: MIT
#include "hotkeys/windows/typed_text.h"

namespace sorvane {

// Keeps the printable characters among the first `result`, or only `buffer[0]` when it is
// negative; 0 gives an empty string.
std::wstring typedText(int result, const wchar_t* buffer) {
    const int count = result < 0 ? 1 : result;
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        if (buffer[i] >= 0x20 && buffer[i] != 0x7F) {
            text += buffer[i];
        }
    }
    return text;
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "ui/log_format.h"

#include <cstdio>

namespace sorvane {

std::string formatV(const char* format, std::va_list args) {
    std::va_list measure;
    // Measuring uses up its argument list, so it works on a copy and args stays unread for the
    // writing pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return {};
    }
    // vsnprintf also writes a terminator: "abc" takes 4 bytes here, then shrinks to 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Fitting lines of text into a fixed number of characters (a tooltip that holds only so
// many): whole lines from the first, cut only where a line ends. A first line that is too
// long alone is cut at its last space that fits, else at the limit.
#pragma once

#include <cstddef>

namespace sorvane {

template <class String>
String fitLines(const String& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    using Char = typename String::value_type;
    // The last line break at or before the limit: everything before it fits.
    const std::size_t lineEnd = text.rfind(Char('\n'), limit);
    if (lineEnd != String::npos && lineEnd > 0) {
        return text.substr(0, lineEnd);
    }
    const std::size_t space = text.rfind(Char(' '), limit);
    return text.substr(0, space != String::npos && space > 0 ? space : limit);
}

}  // namespace sorvane

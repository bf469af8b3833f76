// SPDX-License-Identifier: MIT
#include "base/decimal_integer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace sorvane {

namespace {

// Trims the blanks, checks each remaining character, and converts only then, so value is written
// on success alone.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool parseDecimalInteger(const std::string& text, int& value) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    std::size_t digits = begin;
    if (digits < end && (text[digits] == '-' || text[digits] == '+')) {
        ++digits;
    }
    // Blank text and a lone sign both end here: for " - ", digits and end are both 2.
    if (digits == end) {
        return false;
    }
    for (std::size_t i = digits; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would refuse a good
    // number.
    errno = 0;
    const long long parsed = std::strtoll(text.substr(begin, end - begin).c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace sorvane

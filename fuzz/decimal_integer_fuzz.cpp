// SPDX-License-Identifier: MIT
// The decimal fields of the diagnostic panel and the settings file's values, against a plain
// reference: blanks around, an optional sign, decimal digits, within an int.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/decimal_integer.h"
#include "fuzz/fuzz_check.h"

using sorvane::fuzz::require;

namespace {

bool reference(std::string_view text, int& value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    std::string number(text);
    if (!number.empty() && number.front() == '+') {
        number.erase(0, 1);
        if (!number.empty() && number.front() == '-') {
            return false;
        }
    }
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    return error == std::errc() && stop == end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int parsed = 0x5eed;
    int expected = 0x5eed;
    const bool ok = sorvane::parseDecimalInteger(text, parsed);
    require(ok == reference(text, expected), "accepts what the reference refuses, or back");
    require(!ok || parsed == expected, "a different value than the reference");
    return 0;
}

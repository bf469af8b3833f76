// SPDX-License-Identifier: MIT
// Reading a whole decimal integer from text typed by the user or stored in the settings file.
#pragma once

#include <string>

namespace sorvane {

// An optional sign and decimal digits, with blanks around them allowed; within the range of
// an int. Anything else (empty text, letters, hex, an overflow) is not an integer.
bool parseDecimalInteger(const std::string& text, int& value);

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// printf-style formatting into a std::string, so that no log entry can overrun a buffer.
#pragma once

#include <cstdarg>
#include <string>

namespace sorvane {

std::string formatV(const char* format, std::va_list args);

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Whether there is a display to start on, asked before Qt, which would abort without one.
#pragma once

#include <string>

namespace sorvane {

// Empty when Qt can start; otherwise the reason, for the user.
std::string missingDisplayReason();

}  // namespace sorvane

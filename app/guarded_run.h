// SPDX-License-Identifier: MIT
// The program's last line of defence: a failure that escapes everything else is shown to the
// user and ends the program with a non-zero status, never reported as success.
#pragma once

#include <functional>
#include <string>

#include "app/exit_codes.h"

namespace sorvane {

// Runs `run`; returns 0 when it returns. When it throws, `showError` gets the error's text
// (or a general one for something that is not a std::exception) and the result is
// kExitFailure.
int runGuarded(const std::function<void()>& run,
               const std::function<void(const std::string&)>& showError);

}  // namespace sorvane

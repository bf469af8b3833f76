// SPDX-License-Identifier: MIT
// Text for the person or script that started a command (`sorvane switch`, `--help`,
// `--version`). Sorvane is a windowed program with no console of its own: its text goes to
// the standard handles it was given (a pipe or a file, when a script redirects them), and
// otherwise to the console of the program that started it, if there is one.
#pragma once

#include <windows.h>

#include <string>

namespace sorvane {

// STD_OUTPUT_HANDLE or STD_ERROR_HANDLE. Text with nowhere to go is dropped: the exit code
// still tells the caller what happened.
void writeStandard(DWORD which, const std::string& text);

}  // namespace sorvane

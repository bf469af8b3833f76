// SPDX-License-Identifier: MIT
// How the program's windows let others take a message: the application window and the main
// window keep a list of these and ask each in turn.
#pragma once

#include <windows.h>

#include <functional>

namespace sorvane {

// A handler of one kind of window message; true when it took the message, with its result.
using WindowMessageHandler = std::function<bool(UINT message, WPARAM, LPARAM, LRESULT& result)>;

}  // namespace sorvane

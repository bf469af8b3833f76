// SPDX-License-Identifier: MIT
// Running the event loop in tests on Qt's offscreen platform.
#pragma once

#include <chrono>
#include <functional>

namespace sorvane::test {

// Only bounds a wait that should end by itself; nothing is timed.
inline constexpr std::chrono::milliseconds kEventLimit{30000};

// Runs the UI thread's event loop until done() is true or the limit passes; returns done().
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kEventLimit);

// Runs the event loop for a while, for checks that something did not happen meanwhile.
void spinFor(std::chrono::milliseconds time);

}  // namespace sorvane::test

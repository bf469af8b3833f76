// SPDX-License-Identifier: MIT
// A private X server for tests: each XvfbServer runs its own Xvfb on a display that Xvfb picks
// itself, so tests never fight over a display number or see another test's keys and grabs.
#pragma once

#include <sys/types.h>
#include <string>

namespace sorvane::test {

// Starts `Xvfb -displayfd <fd> -noreset -screen 0 1280x800x24 -nolisten tcp` and waits until it
// accepts clients. -noreset keeps key state, keymap and grabs when the last client leaves.
// The server is also ended if the thread that started it dies without running the destructor.
class XvfbServer {
public:
    XvfbServer();   // throws std::runtime_error when Xvfb is missing or fails
    ~XvfbServer();  // kills it and waits
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    std::string display() const;  // ":N"

private:
    pid_t pid_ = -1;
    std::string display_;
};

bool xvfbInstalled();  // Xvfb on PATH

}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// Whether a thread of this process sits in poll() right now, read from /proc: lets a test
// wait until a reader really waits before it acts, instead of guessing with a sleep.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

namespace sorvane::test {

inline bool blockedInPoll(pid_t tid) {
    std::ifstream syscallFile("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(syscallFile >> number)) {
        return false;
    }
#ifdef SYS_poll
    if (number == SYS_poll) {
        return true;
    }
#endif
    return number == SYS_ppoll;
}

}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// The waits that are part of the design: the settle time between a hotkey's key releases and
// its report, and the reader's watch interval. The form and the reader take them from this
// service, which the program gives the real thing (realSleeper()) and the core's tests a fake
// that notes each wait asked for, so that those tests run without real waits and still check
// that a wait was asked for, and for how long.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace sorvane {

class ISleeper {
public:
    virtual ~ISleeper() = default;
    // Sleeps for `time` on the calling thread.
    virtual void sleepFor(std::chrono::milliseconds time) = 0;
    // With `lock` held on the mutex that `wake` is notified under: waits up to `time`, or
    // until `done` holds when `wake` is notified. Returns done() as of the end of the wait.
    virtual bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                         std::chrono::milliseconds time, const std::function<bool()>& done) = 0;
};

// The real waits of the clock on the wall, for the program.
ISleeper& realSleeper();

}  // namespace sorvane

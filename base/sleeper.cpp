// SPDX-License-Identifier: MIT
#include "base/sleeper.h"

#include <thread>

namespace sorvane {

namespace {

class RealSleeper final : public ISleeper {
public:
    void sleepFor(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 std::chrono::milliseconds time, const std::function<bool()>& done) override {
        return wake.wait_for(lock, time, done);
    }
};

}  // namespace

ISleeper& realSleeper() {
    static RealSleeper sleeper;
    return sleeper;
}

}  // namespace sorvane

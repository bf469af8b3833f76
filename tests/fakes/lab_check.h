// SPDX-License-Identifier: MIT
// The checks of the lab programs, which run inside the usb lab's guest without GoogleTest:
// each check is a line on stdout, flushed at once so that the script driving the lab sees it
// as it comes, and the failures are counted for the exit code.
#pragma once

#include <cstdio>
#include <string>

namespace sorvane::test {

class LabChecks {
public:
    enum class Echo {
        EveryCheck,    // "ok   what" or "FAIL what" for each check
        FailuresOnly,  // for a run that makes the same checks over and over
    };

    explicit LabChecks(Echo echo = Echo::EveryCheck) : echo_(echo) {}

    // Returns ok, so that a check can guard the steps that need it.
    bool operator()(bool ok, const std::string& what) {
        if (!ok || echo_ == Echo::EveryCheck) {
            std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
            std::fflush(stdout);
        }
        if (!ok) {
            ++failures_;
        }
        return ok;
    }

    int failures() const { return failures_; }

    // Prints the verdict line and gives the exit code: 0 when every check held.
    int verdict() const {
        std::printf("%s: %d failed\n", failures_ == 0 ? "PASS" : "FAIL", failures_);
        std::fflush(stdout);
        return failures_ == 0 ? 0 : 1;
    }

private:
    Echo echo_;
    int failures_ = 0;
};

}  // namespace sorvane::test

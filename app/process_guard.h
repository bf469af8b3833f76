// SPDX-License-Identifier: MIT
// The first thing the program does: make sure no other copy of it runs.
#pragma once

#include <string>

#include "base/platform_services.h"

namespace sorvane {

inline constexpr const char* kProcessGuardName = "Zemrik-Sorvane";

enum class ProcessGuard {
    Held,           // this copy holds the guard for the rest of the process
    HeldElsewhere,  // another copy runs: this one gives way
    Off,            // the guard cannot be had at all: this copy starts, unguarded
};

ProcessGuard acquireProcessGuard(IInstanceLock& locks);

// What the user is told, once, when the guard is off; `reason` is the platform's.
std::string processGuardOffNotice(const std::string& reason);

}  // namespace sorvane

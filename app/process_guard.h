// SPDX-License-Identifier: MIT
// The first thing the program does: make sure no other copy of it runs.
#pragma once

#include "base/platform_services.h"

namespace sorvane {

inline constexpr const char* kProcessGuardName = "Zemrik-Sorvane";

// True when this copy may start; false when another copy holds the process guard. The guard
// is held for the rest of the process.
bool acquireProcessGuard(IInstanceLock& locks);

}  // namespace sorvane

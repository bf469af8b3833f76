// SPDX-License-Identifier: MIT
#include "app/process_guard.h"

namespace sorvane {

bool acquireProcessGuard(IInstanceLock& locks) {
    // A lock that cannot be made at all does not keep the program from starting.
    return locks.tryLock(kProcessGuardName) != LockResult::HeldElsewhere;
}

}  // namespace sorvane

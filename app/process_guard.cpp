// SPDX-License-Identifier: MIT
#include "app/process_guard.h"

namespace sorvane {

ProcessGuard acquireProcessGuard(IInstanceLock& locks) {
    switch (locks.tryLock(kProcessGuardName)) {
        case LockResult::Acquired:
            return ProcessGuard::Held;
        case LockResult::HeldElsewhere:
            return ProcessGuard::HeldElsewhere;
        case LockResult::Unavailable:
            break;
    }
    // A lock that cannot be made at all does not keep the program from starting; the user is
    // told, since a second start then runs a second copy.
    return ProcessGuard::Off;
}

std::string processGuardOffNotice(const std::string& reason) {
    return "Sorvane cannot make sure that only one copy of it runs: " + reason +
           ". A second start runs a second copy beside this one, and the two fight over the "
           "hotkeys.";
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "app/windows/named_mutex.h"

#include <utility>

#include "app/process_guard.h"

namespace sorvane::win32 {

LockResult openOrCreateNamedMutex(const std::string& name, bool initialOwner, HANDLE& handle) {
    handle = nullptr;
    // A copy that runs elevated makes its mutex with a DACL that only administrators pass:
    // an open or a create that is refused access has found that copy's mutex.
    if (const HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str())) {
        CloseHandle(existing);
        return LockResult::HeldElsewhere;
    }
    if (GetLastError() == ERROR_ACCESS_DENIED) {
        return LockResult::HeldElsewhere;
    }
    // Another copy may create it between the open above and this create: the system then
    // hands out the existing mutex and says so.
    const HANDLE created = CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, name.c_str());
    if (created == nullptr) {
        return GetLastError() == ERROR_ACCESS_DENIED ? LockResult::HeldElsewhere
                                                     : LockResult::Unavailable;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(created);
        return LockResult::HeldElsewhere;
    }
    handle = created;
    return LockResult::Acquired;
}

NamedMutexLock::NamedMutexLock(BringForward bringForward)
    : bringForward_(std::move(bringForward)) {}

NamedMutexLock::~NamedMutexLock() {
    for (const HANDLE handle : held_) {
        CloseHandle(handle);
    }
}

void NamedMutexLock::setBringForward(BringForward bringForward) {
    bringForward_ = std::move(bringForward);
}

LockResult NamedMutexLock::tryLock(const std::string& name) {
    HANDLE handle = nullptr;
    const LockResult result = openOrCreateNamedMutex(name, name == kProcessGuardName, handle);
    if (result == LockResult::Acquired) {
        held_.push_back(handle);
    }
    return result;
}

void NamedMutexLock::bringRunningCopyForward(const std::string& title) {
    if (bringForward_) {
        bringForward_(title);
    }
}

}  // namespace sorvane::win32

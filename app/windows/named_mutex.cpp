// SPDX-License-Identifier: MIT
#include "app/windows/named_mutex.h"

#include <utility>

#include "app/process_guard.h"

namespace sorvane {

LockResult lockResultOf(bool opened, DWORD openError, bool created, DWORD createError) {
    if (opened) {
        return LockResult::HeldElsewhere;
    }
    // A copy that runs elevated makes its mutex with a DACL that only administrators pass:
    // an open or a create that is refused access has found that copy's mutex.
    if (openError == ERROR_ACCESS_DENIED) {
        return LockResult::HeldElsewhere;
    }
    if (!created) {
        return createError == ERROR_ACCESS_DENIED ? LockResult::HeldElsewhere
                                                  : LockResult::Unavailable;
    }
    // Another copy may create it between the open and the create: the system then hands out
    // the existing mutex and says so.
    return createError == ERROR_ALREADY_EXISTS ? LockResult::HeldElsewhere : LockResult::Acquired;
}

LockResult openOrCreateNamedMutex(const std::string& name, bool initialOwner, HANDLE& handle) {
    handle = nullptr;
    if (const HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str())) {
        CloseHandle(existing);
        return lockResultOf(true, 0, false, 0);
    }
    const DWORD openError = GetLastError();
    if (openError == ERROR_ACCESS_DENIED) {
        return lockResultOf(false, openError, false, 0);
    }
    const HANDLE created = CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, name.c_str());
    const DWORD createError = GetLastError();
    const LockResult result = lockResultOf(false, openError, created != nullptr, createError);
    if (result == LockResult::Acquired) {
        handle = created;
    } else if (created != nullptr) {
        CloseHandle(created);
    }
    return result;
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

}  // namespace sorvane

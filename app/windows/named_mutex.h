// SPDX-License-Identifier: MIT
// The single-instance guards on Windows: named mutexes, which the system removes when the
// last process that holds a handle to one ends, crash included.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/platform_services.h"

namespace sorvane {

// Opens the named mutex, and if there is none, creates it (owned by the calling thread when
// `initialOwner`). HeldElsewhere when the open finds it, and also when the create reports
// that it already exists: of two copies started together, the one that lost the race between
// its open and its create still gives way. HeldElsewhere also when both are refused access
// (the mutex of a copy that runs as administrator). Unavailable when neither call gives a
// handle for another reason.
// On Acquired, `handle` is the new mutex; otherwise it is null.
LockResult openOrCreateNamedMutex(const std::string& name, bool initialOwner, HANDLE& handle);

// The decision above, from what the open gave (`opened`, else its last error) and what the
// create gave (`created`, and its last error, ERROR_ALREADY_EXISTS for a mutex it found).
LockResult lockResultOf(bool opened, DWORD openError, bool created, DWORD createError);

// IInstanceLock over named mutexes. The process guard's mutex is created owned, any other
// (the title guard) not owned. The mutexes it acquires stay until this object goes, which in
// the program is at its end.
class NamedMutexLock final : public IInstanceLock {
public:
    // Brings the copy that runs under a title forward; the window code provides it.
    using BringForward = std::function<void(const std::string& title)>;

    explicit NamedMutexLock(BringForward bringForward = {});
    ~NamedMutexLock() override;
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;

    // May be set later, once the window that does it exists.
    void setBringForward(BringForward bringForward);

    LockResult tryLock(const std::string& name) override;
    // Does nothing until a BringForward is given.
    void bringRunningCopyForward(const std::string& title) override;

private:
    BringForward bringForward_;
    std::vector<HANDLE> held_;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Named, per-user locks that vanish with their process: the single-instance guards.
#pragma once

#include <map>
#include <string>

#include "app/linux/lock_folder.h"
#include "base/platform_services.h"

namespace sorvane {

// Each name is an flock on "<lock folder>/<name>.lock" (see lock_folder.h). The kernel drops an
// flock when the last descriptor of its open file goes, so a lock ends with its process however
// that process ends, a crash or SIGKILL included, and no stale file can block a later start.
// The files are never removed: one removed while another process is opening it would let two
// processes lock two different files of the same name. Not an abstract Unix socket name: any
// local user could take such a name first.
class NamedLock : public IInstanceLock {
public:
    NamedLock();  // reads $XDG_RUNTIME_DIR, $XDG_CACHE_HOME, $HOME, the user id and host name
    explicit NamedLock(LockEnvironment env);
    ~NamedLock() override;  // releases every lock this object holds
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Creating the file and taking the lock is one non-blocking try, so of two copies started
    // together exactly one wins. A name this object already holds gives Acquired again.
    // Names that are empty, contain '/' or start with '.' are refused (Unavailable).
    LockResult tryLock(const std::string& name) override;
    // Why the last tryLock gave Unavailable, for the user; empty after any other answer.
    const std::string& unavailableReason() const { return unavailableReason_; }

    // The running copy keeps its window hidden whatever happens, so there is nothing to bring
    // forward: the later copy simply gives way. Does nothing.
    void bringRunningCopyForward(const std::string& title) override;

private:
    LockEnvironment env_;
    std::map<std::string, int> held_;  // name -> descriptor that holds its lock
    std::string unavailableReason_;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "app/linux/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace sorvane {
namespace {

// Turns a name into an flock kept by an open descriptor. tryLock checks the name, looks in held_,
// opens the lock folder and then the file inside it, and tries for the lock without waiting. A
// descriptor that wins stays in held_ until the destructor closes it; one that loses is closed at
// once.
bool acceptableName(const std::string& name) {
    // openat reads its path only up to the first null byte, so "a\0b" would open "a", without the
    // ".lock" ending.
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

int takeLock(int fd) {
    int result = 0;
    do {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, which tryLock tells
        // apart from other errors.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

}  // namespace

NamedLock::NamedLock() : NamedLock(LockEnvironment::fromProcess()) {}

NamedLock::NamedLock(LockEnvironment env) : env_(std::move(env)) {}

NamedLock::~NamedLock() {
    for (const auto& [name, fd] : held_) {
        ::close(fd);
    }
}

LockResult NamedLock::tryLock(const std::string& name) {
    unavailableReason_.clear();
    if (!acceptableName(name)) {
        unavailableReason_ = "the lock's name \"" + name + "\" is not a file name";
        return LockResult::Unavailable;
    }
    // An flock belongs to one open of the file, so opening it again would clash with this object's
    // own lock and give HeldElsewhere.
    if (held_.contains(name)) {
        return LockResult::Acquired;
    }
    const int folder = openLockFolder(env_, &unavailableReason_);
    if (folder < 0) {
        return LockResult::Unavailable;
    }
    // Close-on-exec: a program started from here must not inherit the lock and keep it after
    // this process has ended.
    const std::string file = name + ".lock";
    const int fd =
        ::openat(folder, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    // Saved first, since close may overwrite errno.
    const int opened = errno;
    ::close(folder);
    if (fd < 0) {
        unavailableReason_ = "the lock file " + file +
                             " cannot be opened: " + std::generic_category().message(opened);
        return LockResult::Unavailable;
    }
    const int error = takeLock(fd);
    if (error != 0) {
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return LockResult::HeldElsewhere;
        }
        unavailableReason_ = "the lock file " + file +
                             " cannot be locked: " + std::generic_category().message(error);
        return LockResult::Unavailable;
    }
    held_.emplace(name, fd);
    return LockResult::Acquired;
}

void NamedLock::bringRunningCopyForward(const std::string& /*title*/) {}

}  // namespace sorvane

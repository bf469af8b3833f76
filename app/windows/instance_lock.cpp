/*
 * Passes each lock request to the function given at construction, and the hand-over to
 * BringRunningCopyForward with this copy's window, which is null until set.
 */
#include "app/windows/instance_lock.h"

#include <utility>

#include "app/windows/running_copy.h"

namespace sorvane::win32 {

Win32InstanceLock::Win32InstanceLock(std::function<LockResult(const std::string&)> tryMutex)
    : tryMutex_(std::move(tryMutex)) {}

LockResult Win32InstanceLock::tryLock(const std::string& name) {
    return tryMutex_(name);
}

void Win32InstanceLock::bringRunningCopyForward(const std::string& title) {
    BringRunningCopyForward(applicationWindow_, title);
}

}  // namespace sorvane::win32

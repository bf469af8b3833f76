// The single-instance guards on Windows: named mutexes, and for the title guard the hand-over
// to the running copy's application window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/platform_services.h"

namespace sorvane::win32 {

class Win32InstanceLock final : public IInstanceLock {
public:
    // `tryMutex` opens or creates the named mutex; `applicationWindow` is this copy's hidden
    // application window (set once it exists).
    explicit Win32InstanceLock(std::function<LockResult(const std::string&)> tryMutex);

    void setApplicationWindow(HWND window) { applicationWindow_ = window; }

    LockResult tryLock(const std::string& name) override;
    void bringRunningCopyForward(const std::string& title) override;

private:
    std::function<LockResult(const std::string&)> tryMutex_;
    HWND applicationWindow_ = nullptr;
};

}  // namespace sorvane::win32

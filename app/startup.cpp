// Start-up: the process guard and the main window's creation sequence.
#include "app/startup.h"

#include "device/read_hid_thread.h"
#include "ui/main.h"

namespace sorvane {

bool AcquireProcessGuard(IInstanceLock& locks) {
    // A lock that cannot be made at all does not keep the program from starting.
    return locks.tryLock(kProcessGuardName) != LockResult::HeldElsewhere;
}

void TUSBHIDForm::FormCreate() {
    DeviceReady = kNoDevice;
    s_.view.setTrayImage(kTrayOffLine);
    // Close requests from other programs reach AppMessageFilter through the platform.

    // The title guard: a program that already runs under this title keeps running, and this
    // copy gives way to it without showing anything.
    if (s_.locks.tryLock(kCaption) == LockResult::HeldElsewhere) {
        s_.locks.bringRunningCopyForward(kCaption);
        terminateRequested_ = true;
        return;
    }

    ReadThread = std::make_unique<TReadHIDThread>(*this);
    LoadAndRegisterHotkeys();
    HIDStartClick();
}

}  // namespace sorvane

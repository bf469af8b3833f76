// SPDX-License-Identifier: MIT
// Start-up: the main window's creation sequence.
#include "form/main.h"

namespace sorvane {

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

    ReadThread = std::make_unique<TReadHIDThread>(readerHost_, s_.hid, s_.sleeper);
    LoadAndRegisterHotkeys();
    if (hooks_) {
        hooks_->check();
    }
    HIDStartClick();
}

}  // namespace sorvane

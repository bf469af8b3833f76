// SPDX-License-Identifier: MIT
// When Sorvane ends: Exit from the tray menu, close requests to the main window, and close
// requests from other programs.
#include "form/main.h"

namespace sorvane {

void TUSBHIDForm::exit1Click() {
    DeviceReady = kDeviceReadyExitRequested;
    CloseMainForm();
}

bool TUSBHIDForm::WMClose() {
    if (DeviceReady != kDeviceReadyExitRequested) {
        return false;
    }
    CloseMainForm();
    return true;
}

bool TUSBHIDForm::AppMessageFilter(AppMessage message, AppMessageTarget target) {
    if (message == AppMessage::Other) {
        return false;
    }
    // One question at a time: a request that comes while the question is open is answered by
    // that question.
    if (askingToClose_ || closed_) {
        return true;
    }
    askingToClose_ = true;
    const bool yes = s_.messageBox.askWarningYesNo("Really Close??");
    askingToClose_ = false;
    if (!yes) {
        return true;
    }
    // Let through. Sent to the application, it closes the application as Exit does, and the
    // exit marker keeps its value; sent to a window, the window's own handling takes it (the
    // main window refuses it unless Exit was chosen).
    if (target == AppMessageTarget::Application) {
        CloseMainForm();
    }
    return false;
}

void TUSBHIDForm::EndSession() {
    CloseMainForm();
}

void TUSBHIDForm::CloseMainForm() {
    if (closed_) {
        return;
    }
    closed_ = true;
    FormClose();
    s_.view.quitApplication();
}

void TUSBHIDForm::FormClose() {
    if (ReadThread) {
        ReadThread->Terminate();
    }
    StopSearch();
    UnregisterHotkeys();
}

}  // namespace sorvane

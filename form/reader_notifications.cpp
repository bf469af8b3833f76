// SPDX-License-Identifier: MIT
// What the reader thread reports, dealt with on the UI thread while the reader waits.
#include "form/main.h"

namespace sorvane {

bool TUSBHIDForm::ReaderHost::linkOpen() const {
    return form_.LinkState.load() == kLinkOpen;
}

HidHandle TUSBHIDForm::ReaderHost::readHandle() const {
    return form_.ReadHandle.load();
}

void TUSBHIDForm::ReaderHost::reportRead(const InReportBuffer& report) {
    form_.s_.handover.runOnUiThread([this, &report] { form_.ReportReceived(report); });
}

void TUSBHIDForm::ReaderHost::readFailed(HidHandle handle) {
    form_.s_.handover.runOnUiThread([this, handle] { form_.DeviceLost(handle); });
}

void TUSBHIDForm::ReportReceived(const InReportBuffer& InBuffer) {
    if (LinkState.load() != kLinkOpen) {
        return;
    }
    Log(kReadLogFormat, InBuffer[0], InBuffer[1], InBuffer[2], InBuffer[3], InBuffer[4]);
    // The switch's first answer on a new link is when it is on line for the user's hook; a
    // link that is open but silent is not.
    if (!onLine_) {
        onLine_ = true;
        if (hooks_) {
            hooks_->onLine(hookDevice_);
        }
    }
    if (InBuffer[0] == REPORT_ID) {
        s_.view.setTrayImage(kTrayOnLine);
        DeviceReady = kDeviceReadyValue;
        s_.view.setEnabled(Control::HIDWrite, true);
    }
}

void TUSBHIDForm::DeviceLost(HidHandle failedHandle) {
    // A read that failed on a handle the link no longer uses (one closed by a rescan) says
    // nothing about the link that is open now.
    if (failedHandle != ReadHandle.load()) {
        return;
    }
    CloseHandles();
    if (onLine_) {
        onLine_ = false;
        if (hooks_) {
            hooks_->offLine(hookDevice_);
        }
    }
    s_.FingHIDTimer.setEnabled(true);
    s_.view.setTrayImage(kTrayOffLine);
    DeviceReady = kNoDevice;
    LinkState.store(kLinkSearching);
    ShowSwitchStatus(SwitchStatus::NotFound);
}

}  // namespace sorvane

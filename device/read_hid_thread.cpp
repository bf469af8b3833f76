#include "device/read_hid_thread.h"

#include <chrono>

#include "ui/main.h"

namespace sorvane {

TReadHIDThread::TReadHIDThread(TUSBHIDForm& form) : form_(form) {}

TReadHIDThread::~TReadHIDThread() {
    Terminate();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TReadHIDThread::Start() {
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Execute(); });
    }
}

void TReadHIDThread::Terminate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void TReadHIDThread::LinkOpened() {
    // Taken and let go so that a reader between its look at LinkState and its sleep is
    // already asleep when it is woken.
    { std::lock_guard<std::mutex> lock(mutex_); }
    wake_.notify_all();
}

bool TReadHIDThread::WaitWatchInterval() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::milliseconds(kReaderWatchIntervalMs),
                       [this] { return terminated_; })) {
        return false;
    }
    // Watching a closed link every 300 ms would wake the program three times a second for
    // as long as the switch is away. Only the link's opening can end the watch, so sleep until
    // the search opens it: the reader then sees it at once, as if at the end of this interval,
    // and its first read still starts one interval later.
    if (Reading == 0) {
        wake_.wait(lock, [this] { return terminated_ || form_.LinkState.load() == kLinkOpen; });
    }
    return !terminated_;
}

void TReadHIDThread::Execute() {
    Reading = 0;
    while (WaitWatchInterval()) {
        if (Reading != 0) {
            for (std::size_t i = 0; i < kOutReportLength; ++i) {
                InBuffer[i] = 0;
            }
            const HidHandle handle = form_.ReadHandle.load();
            if (handle != kInvalidHidHandle) {
                Reading = form_.hid().read(handle, InBuffer.data(), InBuffer.size(), BytesRead);
            }
            if (Reading != 0) {
                form_.handover().runOnUiThread([this] { form_.ReportReceived(); });
            } else {
                form_.handover().runOnUiThread([this] { form_.DeviceLost(); });
            }
        } else if (form_.LinkState.load() == kLinkOpen) {
            Reading = 1;
        }
    }
}

// The reader's two notifications run on the UI thread while the reader waits for them.

void TUSBHIDForm::ReportReceived() {
    if (LinkState.load() != kLinkOpen) {
        return;
    }
    const InReportBuffer& in = ReadThread->InBuffer;
    Log(kReadLogFormat, in[0], in[1], in[2], in[3], in[4]);
    if (in[0] == REPORT_ID) {
        s_.view.setTrayImage(kTrayOnLine);
        DeviceReady = kDeviceReadyValue;
        s_.view.setEnabled(Control::HIDWrite, true);
    }
}

void TUSBHIDForm::DeviceLost() {
    CloseHandles();
    s_.FingHIDTimer.setEnabled(true);
    s_.view.setTrayImage(kTrayOffLine);
    DeviceReady = kNoDevice;
    LinkState.store(kLinkSearching);
}

}  // namespace sorvane

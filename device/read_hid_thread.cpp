// SPDX-License-Identifier: MIT
#include "device/read_hid_thread.h"

#include <chrono>

namespace sorvane {

TReadHIDThread::TReadHIDThread(IReaderHost& host, IHidAccess& hid, ISleeper& sleeper)
    : host_(host), hid_(hid), sleeper_(sleeper) {}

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
    if (sleeper_.waitFor(lock, wake_, std::chrono::milliseconds(kReaderWatchIntervalMs),
                         [this] { return terminated_; })) {
        return false;
    }
    // Watching a closed link every 300 ms would wake the program three times a second for
    // as long as the switch is away. Only the link's opening can end the watch, so sleep until
    // the search opens it: the reader then sees it at once, as if at the end of this interval,
    // and its first read still starts one interval later.
    if (Reading == 0) {
        wake_.wait(lock, [this] { return terminated_ || host_.linkOpen(); });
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
            const HidHandle handle = host_.readHandle();
            if (handle == kInvalidHidHandle) {
                // The link went away between two reads (a rescan whose reopen failed): there
                // is nothing to read and nothing to report, so go back to watching.
                Reading = 0;
                continue;
            }
            Reading = hid_.read(handle, InBuffer.data(), InBuffer.size(), BytesRead);
            if (Reading != 0) {
                host_.reportRead(InBuffer);
            } else {
                host_.readFailed(handle);
            }
        } else if (host_.linkOpen()) {
            Reading = 1;
        }
    }
}

}  // namespace sorvane

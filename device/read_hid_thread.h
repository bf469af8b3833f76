// TReadHIDThread: waits for the switch's input reports on its own thread and hands each one
// to the UI thread, or tells it the switch is gone when a read fails.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "device/reports.h"

namespace sorvane {

class TUSBHIDForm;

inline constexpr int kReaderWatchIntervalMs = 300;

class TReadHIDThread {
public:
    // Created suspended: nothing runs until Start().
    explicit TReadHIDThread(TUSBHIDForm& form);
    // Requests termination and waits for the loop to end. Whoever destroys the reader first
    // makes sure a read in progress ends (by closing its handle) and that the hand-over to the
    // UI thread no longer blocks.
    ~TReadHIDThread();
    TReadHIDThread(const TReadHIDThread&) = delete;
    TReadHIDThread& operator=(const TReadHIDThread&) = delete;

    // Starts the loop; no effect once it runs.
    void Start();
    // Asks the loop to end at its next turn, without waiting for it. A read in progress is not
    // interrupted.
    void Terminate();
    bool Started() const { return thread_.joinable(); }
    // Called on the UI thread right after LinkState has become "open": a reader that sleeps
    // while the link is closed wakes up and takes it from there.
    void LinkOpened();

    // Owned by the reader thread; the UI thread reads InBuffer only inside ReportReceived,
    // while the reader waits for it.
    InReportBuffer InBuffer{};
    std::uint32_t BytesRead = 0;
    std::int32_t Reading = 0;

private:
    void Execute();
    // Sleeps the watch interval, and while the link is closed and nothing is being read, on
    // until it opens; false when termination was requested meanwhile.
    bool WaitWatchInterval();

    TUSBHIDForm& form_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool terminated_ = false;  // guarded by mutex_
};

}  // namespace sorvane

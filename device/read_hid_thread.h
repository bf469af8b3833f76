// SPDX-License-Identifier: MIT
// TReadHIDThread: waits for the switch's input reports on its own thread and hands each one
// to its host, or tells it the switch is gone when a read fails.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "base/sleeper.h"
#include "device/hid_access.h"
#include "device/reports.h"

namespace sorvane {

inline constexpr int kReaderWatchIntervalMs = 300;

// What the reader needs of whoever owns the link. Called on the reader thread.
class IReaderHost {
public:
    virtual ~IReaderHost() = default;
    // Whether the link is open, so that reading may begin.
    virtual bool linkOpen() const = 0;
    // The handle to read from, or kInvalidHidHandle when there is none.
    virtual HidHandle readHandle() const = 0;
    // A report was read from `handle`. Returns once the host has dealt with it: the buffer
    // stays untouched until then.
    virtual void reportRead(const InReportBuffer& report) = 0;
    // A read on `handle` failed. Returns once the host has dealt with it.
    virtual void readFailed(HidHandle handle) = 0;
};

class TReadHIDThread {
public:
    // Created suspended: nothing runs until Start().
    TReadHIDThread(IReaderHost& host, IHidAccess& hid, ISleeper& sleeper = realSleeper());
    // Requests termination and waits for the loop to end. Whoever destroys the reader first
    // makes sure a read in progress ends (by closing its handle) and that the host no longer
    // blocks the reader.
    ~TReadHIDThread();
    TReadHIDThread(const TReadHIDThread&) = delete;
    TReadHIDThread& operator=(const TReadHIDThread&) = delete;

    // Starts the loop; no effect once it runs.
    void Start();
    // Asks the loop to end at its next turn, without waiting for it. A read in progress is not
    // interrupted.
    void Terminate();
    bool Started() const { return thread_.joinable(); }
    // Called by the host right after its link has opened (linkOpen() turned true): a reader
    // that sleeps while the link is closed wakes up and takes it from there.
    void LinkOpened();

private:
    void Execute();
    // Sleeps the watch interval, and while the link is closed and nothing is being read, on
    // until it opens; false when termination was requested meanwhile.
    bool WaitWatchInterval();

    IReaderHost& host_;
    IHidAccess& hid_;
    ISleeper& sleeper_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool terminated_ = false;  // guarded by mutex_

    // Owned by the reader thread.
    InReportBuffer InBuffer{};
    std::uint32_t BytesRead = 0;
    std::int32_t Reading = 0;
};

}  // namespace sorvane

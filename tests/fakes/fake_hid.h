// SPDX-License-Identifier: MIT
// A HID layer in memory: a list of interfaces for the search to find, handles that record
// what is written, and a read that blocks until the test gives it a report, unplugs the
// device, or closes the handle.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_access.h"

namespace sorvane::test {

// A search over the real layer matches the 33 characters after the "\\?\" prefix, up to and
// including "col02". The two paths below differ within those 33, at "mi_00" and at "col01".
inline constexpr const char* kSwitchPath =
    "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#hidraw1&0002#{4d1e55b2-f16f-11cf-88cb-001111000030}";
inline constexpr const char* kSwitchKeyboardPath =
    "\\\\?\\hid#vid_2101&pid_1407&mi_00#hidraw0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
inline constexpr const char* kSwitchCollection1Path =
    "\\\\?\\hid#vid_2101&pid_1407&mi_01&col01#hidraw1&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}";

using Bytes = std::vector<std::uint8_t>;

struct FakeInterface {
    std::string path;
    // Fails only interfaceDetail; enumInterface still reports `taken` for this entry.
    bool detailFails = false;
    // What taking this interface out of the set reports; OtherError still lists it.
    EnumResult taken = EnumResult::Ok;
};

class FakeHid : public IHidAccess {
public:
    // Configuration, set before the form uses it.
    std::vector<FakeInterface> interfaces;
    bool setFails = false;
    // Counted over the life of the object, failed opens included: with 2, the first open succeeds,
    // the second fails and the third succeeds again.
    int failOpenNumber = -1;  // the n-th open (1-based) fails; -1: none
    bool allOpensFail = false;
    HidOpenError openFailure = HidOpenError::Other;  // why a failing open failed
    HidAttributes deviceAttributes{0x2101, 0x1407, 0x0100};
    std::u16string manufacturer = u"USBLab";
    std::u16string product = u"Emulated KVM Switch";

    HidGuid hidGuid() override {
        return {0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
    }

    // The set refers back to this object, so it must not outlive it.
    std::unique_ptr<IHidDeviceSet> presentInterfaces() override {
        if (setFails) {
            return nullptr;
        }
        return std::make_unique<Set>(*this);
    }

    HidOpenError lastOpenError() override { return openFailure; }

    HidHandle open(const std::string& devicePath) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted and recorded before the failure check, so refused attempts also appear in
        // openedPaths. The path is not looked up in `interfaces`.
        ++opens_;
        openedPaths.push_back(devicePath);
        if (allOpensFail || opens_ == failOpenNumber) {
            return kInvalidHidHandle;
        }
        // Numbers rise from 100 and are not reused, so a closed handle stays invalid after a later
        // open.
        const HidHandle handle = nextHandle_++;
        open_[handle] = true;
        return handle;
    }

    void close(HidHandle handle) override {
        std::lock_guard<std::mutex> lock(mutex_);
        closed.push_back(handle);
        open_.erase(handle);
        // Wakes a read blocked on this handle; it finds the handle gone and returns false.
        changed_.notify_all();
    }

    bool attributes(HidHandle handle, HidAttributes& out) override {
        // isOpen takes mutex_ itself, and std::mutex is not recursive, so this method must not
        // hold the lock when calling it.
        if (!isOpen(handle)) {
            return false;
        }
        out = deviceAttributes;
        return true;
    }
    bool manufacturerString(HidHandle handle, std::u16string& out) override {
        out = isOpen(handle) ? manufacturer : std::u16string();
        return isOpen(handle);
    }
    bool productString(HidHandle handle, std::u16string& out) override {
        out = isOpen(handle) ? product : std::u16string();
        return isOpen(handle);
    }

    bool write(HidHandle handle, const std::uint8_t* report, std::size_t length,
               std::uint32_t& written) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A refused write records nothing and leaves `written` as the caller set it.
        if (open_.count(handle) == 0 || unplugged_) {
            return false;
        }
        writes.push_back(Bytes(report, report + length));
        writeHandles.push_back(handle);
        written = static_cast<std::uint32_t>(length);
        return true;
    }

    bool read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
              std::uint32_t& bytesRead) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++readsStarted_;
        ++readsWaiting_;
        changed_.notify_all();
        // The wait releases mutex_, which lets pushInput, unplug and close run meanwhile. If a
        // report is already queued it returns at once without releasing the lock, so
        // waitForPendingRead never sees that read as pending.
        changed_.wait(lock,
                      [&] { return open_.count(handle) == 0 || unplugged_ || !input_.empty(); });
        --readsWaiting_;
        // Checked before the queue: a report pushed before an unplug is not delivered then, but
        // stays queued for a read after replug.
        if (open_.count(handle) == 0 || unplugged_) {
            return false;
        }
        const Bytes report = input_.front();
        input_.pop_front();
        // A longer report is cut and its rest lost: with capacity 5 and a report of 8 bytes, 5 are
        // copied and 3 dropped. A shorter one leaves the end of the buffer untouched.
        const std::size_t n = std::min(capacity, report.size());
        std::memcpy(buffer, report.data(), n);
        bytesRead = static_cast<std::uint32_t>(n);
        return true;
    }

    // Test side.
    void pushInput(const Bytes& report) {
        std::lock_guard<std::mutex> lock(mutex_);
        input_.push_back(report);
        changed_.notify_all();
    }
    void unplug() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Handles stay in open_ until closed, so openHandleCount still counts them while their
        // reads and writes fail.
        unplugged_ = true;
        changed_.notify_all();
    }
    void replug() {
        std::lock_guard<std::mutex> lock(mutex_);
        // No wake-up is needed, as clearing the flag cannot end a wait. A test should see the
        // blocked read fail before replugging, since a read that wakes later finds the flag clear
        // and waits on.
        unplugged_ = false;
    }
    // Waits until a read is blocked waiting for a report.
    bool waitForPendingRead(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return readsWaiting_ > 0; });
    }
    int readsStarted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return readsStarted_;
    }
    bool isOpen(HidHandle handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_.count(handle) != 0;
    }
    int openHandleCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(open_.size());
    }
    int setsAlive() const { return setsAlive_; }

    // Records (UI thread only, like writes and opens).
    std::vector<Bytes> writes;
    std::vector<HidHandle> writeHandles;
    std::vector<std::string> openedPaths;
    std::vector<HidHandle> closed;

private:
    // Reads the live `interfaces` list by index: with three entries, 0 to 2 answer and 3 gives
    // NoMoreItems. Its constructor and destructor keep setsAlive_, which shows whether a set was
    // released.
    class Set : public IHidDeviceSet {
    public:
        explicit Set(FakeHid& hid) : hid_(hid) { ++hid_.setsAlive_; }
        ~Set() override { --hid_.setsAlive_; }
        EnumResult enumInterface(std::size_t index) override {
            if (index >= hid_.interfaces.size()) {
                return EnumResult::NoMoreItems;
            }
            return hid_.interfaces[index].taken;
        }
        bool interfaceDetail(std::size_t index, std::string& devicePath) override {
            if (index >= hid_.interfaces.size() || hid_.interfaces[index].detailFails) {
                return false;
            }
            devicePath = hid_.interfaces[index].path;
            return true;
        }

    private:
        FakeHid& hid_;
    };

    std::mutex mutex_;
    // Shared by blocked reads and waitForPendingRead, hence notify_all: a single wake-up could go
    // to the wrong waiter.
    std::condition_variable changed_;
    // Only the presence of a key counts; the bool is not read.
    std::map<HidHandle, bool> open_;
    std::deque<Bytes> input_;
    HidHandle nextHandle_ = 100;
    int opens_ = 0;
    int readsStarted_ = 0;
    int readsWaiting_ = 0;
    bool unplugged_ = false;
    int setsAlive_ = 0;
};

}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// The plug/unplug soak: runs inside the usb lab's guest, where the switch is a real USB device
// on a real kernel. The form drives the device link over the real hidraw layer, with a fake
// view, timer and UI hand-over, and this program ticks the search timer itself. Each cycle
// sends switch commands while the switch is on line, pulls the cable at a random moment (while
// a report is being written, while the reader waits in its read, or while a report is being
// handed to the UI thread), plugs it back in and counts the search ticks until the link is on
// line again. At the end every command that was written whole must be in the device side's
// log, apart from the last few of a cycle that still waited in the device's queue when the
// cable went; the open descriptors and threads must be back to their count before the soak.
//
//   usblab_soak CYCLES [SEED]      prints the figures; exits 0 when every check held
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "device/linux/hidraw_access.h"
#include "device/read_hid_thread.h"
#include "fakes/fake_platform.h"
#include "form/main.h"
#include "tests/device_linux/blocked_in_poll.h"
#include "tests/fakes/lab_check.h"

namespace {

using namespace std::chrono_literals;
using namespace sorvane;
using namespace sorvane::test;
using Clock = std::chrono::steady_clock;

const char* const kUdc = "/sys/kernel/config/usb_gadget/lab/UDC";
const char* const kUdcName = "dummy_udc.0";
const char* const kDeviceLog = "/run/switchsim.log";
const char* const kResponderPidFile = "/run/switchsim.pid";
const char* const kSwitchId = "HID_ID=0003:00002101:00001407";
// Output reports the gadget keeps for a device side that has not read them yet.
constexpr std::size_t kDeviceQueue = 4;

std::size_t countEntries(const char* folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ids.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return ids;
}

// The real hidraw layer, watched: whether a write is under way, and which writes were taken
// whole (those are the commands that must reach the device).
class WatchedHid final : public IHidAccess {
public:
    WatchedHid() = default;
    HidGuid hidGuid() override { return real_.hidGuid(); }
    std::unique_ptr<IHidDeviceSet> presentInterfaces() override {
        return real_.presentInterfaces();
    }
    HidHandle open(const std::string& path) override { return real_.open(path); }
    void close(HidHandle handle) override { real_.close(handle); }
    bool attributes(HidHandle handle, HidAttributes& out) override {
        return real_.attributes(handle, out);
    }
    bool manufacturerString(HidHandle handle, std::u16string& out) override {
        return real_.manufacturerString(handle, out);
    }
    bool productString(HidHandle handle, std::u16string& out) override {
        return real_.productString(handle, out);
    }
    bool write(HidHandle handle, const std::uint8_t* report, std::size_t length,
               std::uint32_t& written) override {
        writing.store(true);
        const bool ok = real_.write(handle, report, length, written);
        writing.store(false);
        return ok;
    }
    bool read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
              std::uint32_t& bytesRead) override {
        return real_.read(handle, buffer, capacity, bytesRead);
    }

    std::atomic<bool> writing{false};

private:
    HidrawAccess real_;  // the real /sys and /dev
};

// Pulls the cable on its own thread, after the delay it is armed with, the way lab-unplug
// does (unbinding the gadget from its controller), and notes what the link was doing then.
class Unplugger {
public:
    enum Moment { DuringWrite, ReaderInRead, ReaderHandingOver, ReaderBetweenReads, kMoments };

    Unplugger(WatchedHid& hid, FakeUiHandover& handover, pid_t reader)
        : hid_(hid), handover_(handover), reader_(reader), thread_([this] { run(); }) {}
    ~Unplugger() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void arm(std::chrono::microseconds delay) {
        std::lock_guard lock(mutex_);
        delay_ = delay;
        armed_ = true;
        fired_.store(false);
        changed_.notify_all();
    }
    bool fired() const { return fired_.load(); }
    Moment lastMoment() const { return moment_.load(); }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return armed_ || stop_; });
            if (stop_) {
                return;
            }
            armed_ = false;
            const auto delay = delay_;
            lock.unlock();
            std::this_thread::sleep_for(delay);
            moment_.store(hid_.writing.load()                     ? DuringWrite
                          : sorvane::test::blockedInPoll(reader_) ? ReaderInRead
                          : handover_.waitForPending(0ms)         ? ReaderHandingOver
                                                                  : ReaderBetweenReads);
            std::ofstream(kUdc) << "\n";
            fired_.store(true);
            lock.lock();
        }
    }

    WatchedHid& hid_;
    FakeUiHandover& handover_;
    const pid_t reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::microseconds delay_{0};
    bool armed_ = false;
    bool stop_ = false;
    std::atomic<bool> fired_{false};
    std::atomic<Moment> moment_{ReaderBetweenReads};
    std::thread thread_;
};

// Thousands of checks over the cycles: only the failures are printed.
LabChecks check(LabChecks::Echo::FailuresOnly);

// The switch's hidraw nodes present on the host side.
std::size_t switchNodes() {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw", error)) {
        std::ifstream uevent(entry.path() / "device" / "uevent");
        for (std::string line; std::getline(uevent, line);) {
            count += line == kSwitchId ? 1 : 0;
        }
    }
    return count;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The device side of the lab, done here rather than through lab-gadget: under the emulated
// CPU each shell command costs tens of milliseconds, and a soak makes thousands of them.
class Gadget {
public:
    Gadget() {
        // The responder that the lab started with the switch.
        std::ifstream pidFile(kResponderPidFile);
        pid_t pid = 0;
        if (pidFile >> pid) {
            labResponder_ = pid;
        }
        const char* hidg = std::getenv("LAB_HIDG");
        hidg_ = hidg != nullptr && *hidg != '\0' ? hidg : "/dev/hidg1";
    }
    ~Gadget() { stopResponder(); }

    // After the cable is out: stops the responder and waits until the host side has dropped
    // the switch's nodes.
    bool finishUnplug() {
        stopResponder();
        return waitFor([] { return switchNodes() == 0; }, 10s);
    }
    // Plugs the cable in, waits until both interfaces have their nodes, starts a responder.
    bool plug() {
        std::ofstream(kUdc) << kUdcName << "\n";
        if (!waitFor([] { return switchNodes() == 2; }, 10s)) {
            return false;
        }
        const int log = ::open(kDeviceLog, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, log, 1);
        posix_spawn_file_actions_adddup2(&actions, log, 2);
        std::string device = hidg_;
        std::string logPath = kDeviceLog;
        char program[] = "switchsim";
        char deviceFlag[] = "-d";
        char logFlag[] = "-l";
        char* arguments[] = {program, deviceFlag, device.data(), logFlag, logPath.data(), nullptr};
        const bool started =
            posix_spawnp(&responder_, program, &actions, nullptr, arguments, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(log);
        return started;
    }

private:
    void stopResponder() {
        if (labResponder_ > 0) {
            ::kill(labResponder_, SIGTERM);  // not ours to wait for
            labResponder_ = 0;
            std::filesystem::remove(kResponderPidFile);
        }
        if (responder_ > 0) {
            ::kill(responder_, SIGTERM);
            ::waitpid(responder_, nullptr, 0);
            responder_ = 0;
        }
    }

    pid_t labResponder_ = 0;
    pid_t responder_ = 0;
    std::string hidg_;
};

std::set<std::string> deviceLogOut() {
    std::set<std::string> out;
    std::ifstream log(kDeviceLog);
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("OUT ", 0) == 0) {
            out.insert(line.substr(4));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2]))
                                   : static_cast<unsigned>(std::random_device{}());
    std::printf("soak: %d unplug/replug cycles, seed %u\n", cycles, seed);
    std::mt19937 random(seed);

    FakePlatform fakes;
    WatchedHid hid;
    TUSBHIDForm form(fakes.formServices(hid, "/tmp/soak.INI"));

    // Ticks the search until the link is open, at most `limit` times; gives the ticks used.
    const auto tickUntilOpen = [&](int limit) {
        int ticks = 0;
        while (form.LinkState.load() != kLinkOpen && ticks < limit && fakes.timer.enabled()) {
            form.FingHIDTimerTimer();
            ++ticks;
        }
        return ticks;
    };
    const auto onLine = [&] {
        return fakes.handover.pumpUntil([&] { return form.DeviceReady == kDeviceReadyValue; }, 10s);
    };

    const std::set<pid_t> before = threadIds();
    form.FormCreate();
    check(tickUntilOpen(2) >= 1 && form.LinkState.load() == kLinkOpen, "first connection");
    check(onLine(), "first answer");
    std::set<pid_t> started = threadIds();
    pid_t reader = 0;
    for (pid_t id : started) {
        if (before.count(id) == 0) {
            reader = id;
        }
    }
    check(reader != 0, "the reader thread is found");
    if (check.failures() != 0) {
        return 1;
    }

    unsigned sequence = 0;
    std::vector<std::vector<std::string>> sent(1);  // per cycle: each report written whole
    const auto sendCommand = [&] {
        ++sequence;
        const unsigned target = 1 + sequence % 3;
        fakes.view.setText(Control::Edit2, "3");
        fakes.view.setText(Control::Edit3, std::to_string(CMD_SWITCH));
        fakes.view.setText(Control::Edit4, std::to_string(target));
        fakes.view.setText(Control::Edit5, std::to_string((sequence >> 8) & 0xFF));
        fakes.view.setText(Control::Edit6, std::to_string(sequence & 0xFF));
        form.HIDWriteClick();
        if (form.BytesWritten == kOutReportLength) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "035c%02x%02x%02x", target, (sequence >> 8) & 0xFF,
                          sequence & 0xFF);
            sent.back().push_back(hex);
        }
    };
    const auto pumpFor = [&](std::chrono::milliseconds time) {
        fakes.handover.pumpUntil([] { return false; }, time);
    };

    Gadget gadget;
    Unplugger unplugger(hid, fakes.handover, reader);
    const std::size_t fdsBefore = countEntries("/proc/self/fd");
    const std::size_t threadsBefore = countEntries("/proc/self/task");

    std::map<int, int> ticksNeeded;
    int moments[Unplugger::kMoments] = {};
    double phase[3] = {};  // seconds: on line, cable out, cable back in until on line
    const auto soakStart = Clock::now();
    for (int cycle = 1; cycle <= cycles && check.failures() == 0; ++cycle) {
        const std::string name = "cycle " + std::to_string(cycle) + ": ";
        sent.emplace_back();
        const auto cycleStart = Clock::now();
        switch (random() % 3) {
            case 0:  // commands one after the other, the cable pulled among them
                unplugger.arm(std::chrono::microseconds(random() % 50000));
                while (!unplugger.fired()) {
                    sendCommand();
                    pumpFor(1ms);
                }
                break;
            case 1:  // a few commands answered, then the cable pulled while the reader waits
                for (auto i = 0u, n = 1u + static_cast<unsigned>(random() % 3); i < n; ++i) {
                    sendCommand();
                }
                for (int i = 0; i < 2000 && !sorvane::test::blockedInPoll(reader); ++i) {
                    pumpFor(1ms);
                }
                unplugger.arm(std::chrono::microseconds(random() % 20000));
                while (!unplugger.fired()) {
                    pumpFor(1ms);
                }
                break;
            default:  // an answer waits to be handed to the UI thread, which is busy
                sendCommand();
                fakes.handover.waitForPending(5s);
                unplugger.arm(std::chrono::microseconds(random() % 20000));
                while (!unplugger.fired()) {
                    std::this_thread::sleep_for(1ms);
                }
                break;
        }
        ++moments[unplugger.lastMoment()];
        const auto pulled = Clock::now();
        const bool lost = fakes.handover.pumpUntil(
            [&] { return form.LinkState.load() == kLinkSearching && fakes.timer.enabled(); }, 15s);
        check(lost, name + "the unplug is noticed");
        check(gadget.finishUnplug(), name + "the host side drops the switch");
        const auto pluggedIn = Clock::now();
        check(gadget.plug(), name + "the switch is plugged in again");
        const int ticks = tickUntilOpen(3);
        ++ticksNeeded[ticks];
        check(form.LinkState.load() == kLinkOpen && ticks <= 2,
              name + "on line again within two ticks, took " + std::to_string(ticks));
        check(onLine(), name + "the switch answers again");
        const auto end = Clock::now();
        phase[0] += std::chrono::duration<double>(pulled - cycleStart).count();
        phase[1] += std::chrono::duration<double>(pluggedIn - pulled).count();
        phase[2] += std::chrono::duration<double>(end - pluggedIn).count();
        if (cycle % 50 == 0) {
            std::printf("  %d cycles, %.1f s\n", cycle,
                        std::chrono::duration<double>(Clock::now() - soakStart).count());
            std::fflush(stdout);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - soakStart).count();
    // A last command and its answer, so that the reader is back in its read.
    sent.emplace_back();
    sendCommand();
    pumpFor(500ms);
    const std::size_t fdsAfter = countEntries("/proc/self/fd");
    const std::size_t threadsAfter = countEntries("/proc/self/task");

    // What the device logged of each cycle's commands must be all of them, or all but a few
    // last ones: those that the kernel had taken but the device had not yet read from its
    // queue when the cable went; unbinding the gadget drops that queue, as pulling a real
    // cable would. Anything missing before a command that arrived is lost on the way.
    const std::set<std::string> received = deviceLogOut();
    std::size_t total = 0;
    std::size_t inDeviceQueue = 0;
    std::size_t lostOnTheWay = 0;
    for (std::size_t cycle = 0; cycle < sent.size(); ++cycle) {
        const auto& reports = sent[cycle];
        total += reports.size();
        std::size_t tail = 0;
        while (tail < reports.size() && received.count(reports[reports.size() - 1 - tail]) == 0) {
            ++tail;
        }
        inDeviceQueue += tail;
        for (std::size_t i = 0; i + tail < reports.size(); ++i) {
            if (received.count(reports[i]) == 0) {
                std::printf("  cycle %zu: %s did not reach the device\n", cycle,
                            reports[i].c_str());
                ++lostOnTheWay;
            }
        }
        check(tail <= kDeviceQueue, "cycle " + std::to_string(cycle) + ": " + std::to_string(tail) +
                                        " commands missing at the end");
        check(cycle + 1 < sent.size() || tail == 0, "the last command reached the device");
    }

    std::printf("cycles %d in %.1f s, %.2f s per cycle\n", cycles, seconds, seconds / cycles);
    std::printf("  on line %.2f s, cable out %.2f s, back on line %.2f s per cycle\n",
                phase[0] / cycles, phase[1] / cycles, phase[2] / cycles);
    std::printf(
        "commands written whole %zu: lost on the way %zu, in the device's queue when "
        "the cable went %zu\n",
        total, lostOnTheWay, inDeviceQueue);
    std::printf(
        "cable pulled during a write %d, reader in its read %d, reader handing over %d, "
        "reader between reads %d\n",
        moments[Unplugger::DuringWrite], moments[Unplugger::ReaderInRead],
        moments[Unplugger::ReaderHandingOver], moments[Unplugger::ReaderBetweenReads]);
    std::printf("search ticks to be on line again:");
    for (const auto& [ticks, count] : ticksNeeded) {
        std::printf(" %d tick(s) x%d", ticks, count);
    }
    std::printf("\nopen descriptors %zu before, %zu after; threads %zu before, %zu after\n",
                fdsBefore, fdsAfter, threadsBefore, threadsAfter);
    check(lostOnTheWay == 0, "every command written while on line reached the device");
    check(fdsAfter == fdsBefore, "open descriptors back to their count");
    check(threadsAfter == threadsBefore, "threads back to their count");
    std::printf("%s\n", check.failures() == 0 ? "PASS" : "FAIL");
    return check.failures() == 0 ? 0 : 1;
}

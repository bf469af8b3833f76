// SPDX-License-Identifier: MIT
// The lab's side of the keys service's runs in the USB lab: virtual input devices made
// through uinput, and the switch's end of interface 1, whose reports are read as they come.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sorvane::test::lab {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A file that doesn't exist reads as empty text, so a search in a log not yet created just finds
// nothing.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Asks every 20 ms and once more after the limit, so a condition met during the last sleep still
// counts.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// A virtual input device made through /dev/uinput.
class VirtualDevice {
public:
    static VirtualDevice keyboard(const char* name) { return VirtualDevice(name, false); }
    static VirtualDevice mouse(const char* name) { return VirtualDevice(name, true); }

    // The source gives up its descriptor; otherwise its destructor would remove the device that
    // the new object now owns.
    VirtualDevice(VirtualDevice&& other) noexcept : fd_(other.fd_), node_(std::move(other.node_)) {
        other.fd_ = -1;
    }
    ~VirtualDevice() { destroy(); }

    // Can be called again without effect, as the destructor does after an explicit call. The
    // node's name stays, so node() still tells which device it was.
    void destroy() {
        if (fd_ >= 0) {
            ioctl(fd_, UI_DEV_DESTROY);
            close(fd_);
            fd_ = -1;
        }
    }
    const std::string& node() const { return node_; }
    bool made() const { return !node_.empty(); }

    // `value` is 1 for down and 0 for up. Readers of the device get the key only once the
    // SYN_REPORT closes the packet.
    void key(int code, int value) {
        emit(EV_KEY, code, value);
        emit(EV_SYN, SYN_REPORT, 0);
    }
    // Presses the keys in order and releases them in reverse; returns when the last key went
    // down, after the press was written.
    Clock::time_point chord(std::initializer_list<int> keys) {
        std::vector<int> held(keys);
        Clock::time_point pressed{};
        for (const int code : held) {
            // Taken before the write and overwritten for each key, so the last key's time remains.
            // The service can't have seen that key any earlier, so a wait it starts on seeing the
            // key can't look shorter than it was.
            pressed = Clock::now();
            key(code, 1);
        }
        std::reverse(held.begin(), held.end());
        for (const int code : held) {
            key(code, 0);
        }
        return pressed;
    }

private:
    // If uinput can't be opened, the node stays empty and made() is false. Event types and codes
    // have to be declared before UI_DEV_CREATE, since the kernel drops events a device has not
    // declared.
    VirtualDevice(const char* name, bool mouse) {
        fd_ = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            return;
        }
        ioctl(fd_, UI_SET_EVBIT, EV_KEY);
        if (mouse) {
            ioctl(fd_, UI_SET_EVBIT, EV_REL);
            ioctl(fd_, UI_SET_RELBIT, REL_X);
            ioctl(fd_, UI_SET_RELBIT, REL_Y);
            ioctl(fd_, UI_SET_KEYBIT, BTN_LEFT);
            ioctl(fd_, UI_SET_KEYBIT, BTN_RIGHT);
        } else {
            ioctl(fd_, UI_SET_EVBIT, EV_MSC);
            ioctl(fd_, UI_SET_MSCBIT, MSC_SCAN);
            // Codes 1 to 255 take in every letter and digit and the keypad, and stop short of the
            // button codes, which start at 256.
            for (int k = KEY_ESC; k < 256; ++k) {
                ioctl(fd_, UI_SET_KEYBIT, k);
            }
        }
        uinput_setup setup{};
        setup.id.bustype = BUS_USB;
        setup.id.vendor = 0x1234;
        setup.id.product = mouse ? 0x0002 : 0x0001;
        std::snprintf(setup.name, sizeof setup.name, "%s", name);
        ioctl(fd_, UI_DEV_SETUP, &setup);
        ioctl(fd_, UI_DEV_CREATE);
        char sys[64] = "";
        ioctl(fd_, UI_GET_SYSNAME(sizeof sys), sys);
        const std::string folder = std::string("/sys/devices/virtual/input/") + sys;
        // The kernel's folder for the device, say input12, holds an entry such as event5, which
        // makes the node /dev/input/event5. The node can appear in /dev later than the entry in
        // sysfs, so both are waited for.
        waitFor([&] {
            if (DIR* dir = opendir(folder.c_str())) {
                while (dirent* entry = readdir(dir)) {
                    if (std::strncmp(entry->d_name, "event", 5) == 0) {
                        node_ = std::string("/dev/input/") + entry->d_name;
                    }
                }
                closedir(dir);
            }
            return !node_.empty() && access(node_.c_str(), F_OK) == 0;
        });
    }

    void emit(int type, int code, int value) {
        input_event event{};
        event.type = static_cast<unsigned short>(type);
        event.code = static_cast<unsigned short>(code);
        event.value = value;
        if (write(fd_, &event, sizeof event) != sizeof event) {
            std::perror("uinput write");
        }
    }

    int fd_ = -1;
    std::string node_;
};

// The switch's side of interface 1: the reports the host wrote to it.
class SwitchSide {
public:
    SwitchSide() { reopen(); }
    ~SwitchSide() { close(fd_); }

    // Also used by the constructor, when there is nothing to close yet. LAB_HIDG, if set, names
    // the device to open.
    void reopen() {
        if (fd_ >= 0) {
            close(fd_);
        }
        const char* node = std::getenv("LAB_HIDG");
        fd_ = open(node != nullptr ? node : "/dev/hidg1", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    bool open_() const { return fd_ >= 0; }

    // The next report to arrive before `until`, as hex, with when it was read.
    std::optional<std::pair<std::string, Clock::time_point>> next(Clock::time_point until) {
        // The time left is worked out anew on each pass, so a read that yields nothing doesn't
        // extend the deadline. It is cut to whole milliseconds: with 0.9 ms left the wait is over.
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd pfd{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            unsigned char report[64];
            const ssize_t n = read(fd_, report, sizeof report);
            const auto at = Clock::now();
            if (n <= 0) {
                continue;
            }
            // Two digits a byte: 03 5c 02 00 00 becomes "035c020000".
            std::string hex;
            for (ssize_t i = 0; i < n; ++i) {
                char byte[3];
                std::snprintf(byte, sizeof byte, "%02x", report[i]);
                hex += byte;
            }
            return std::make_pair(hex, at);
        }
    }
    // Throws away reports until none has come for about 10 ms. One that the service sends later
    // than that is not caught.
    void drain() {
        while (next(Clock::now() + 10ms)) {
        }
    }

private:
    int fd_ = -1;
};

}  // namespace sorvane::test::lab

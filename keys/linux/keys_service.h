// SPDX-License-Identifier: MIT
// sorvane-keys: hears Ctrl+Alt+digit on every keyboard of the machine, at the kernel's input
// layer, and switches the switch as the program's hotkeys do, where no program of the
// user's session can hear them (a lock screen, the login screen, a text console).
//
// One thread that sleeps in poll() on the keyboards, the device events and its signals: no
// timer runs while no hotkey waits to be sent. Keyboards are opened for reading only and
// never grabbed, and a key is looked at for the three combinations and then dropped.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keys/key_combos.h"
#include "keys/linux/keyboard_events.h"
#include "keys/pending_switches.h"

struct udev;
struct udev_device;
struct udev_monitor;

namespace sorvane {

struct KeysServiceOptions {
    std::string settingsPath;
    // The device events: the kernel's, which reach a service without a network of its own
    // too (udev's do not), with the device folder watched for the permissions udev gives a
    // node after the kernel announced it. udev's own only for tests that want them.
    bool kernelEvents = true;
    std::string inputFolder = "/dev/input";
};

// Where the service asks whether a hotkey is its to act on, and what else it waits on.
class ISessionRules {
public:
    virtual ~ISessionRules() = default;
    // The digits to listen for now.
    virtual HotkeyDigits digits() = 0;
    // Whether the hotkey (an index into kHotkeyBindings) is the service's to send now, or
    // the session's own program sends it.
    virtual bool serviceSends(std::size_t hotkey) = 0;
    // File descriptors to wake up for, with what to do then.
    struct Watch {
        int fd;
        short events;  // for poll()
        std::function<void()> onReady;
    };
    virtual std::vector<Watch> watches() = 0;
};

// Every hotkey is the service's, with the digits of the machine's settings file.
class MachineSettingsRules final : public ISessionRules {
public:
    explicit MachineSettingsRules(std::string settingsPath) : path_(std::move(settingsPath)) {}
    HotkeyDigits digits() override;
    bool serviceSends(std::size_t) override { return true; }
    std::vector<Watch> watches() override { return {}; }
    // Read the file again on the next digits().
    void reload() { loaded_ = false; }

private:
    std::string path_;
    HotkeyDigits digits_{};
    bool loaded_ = false;
};

class KeysService {
public:
    // The caller has blocked SIGTERM, SIGINT and SIGHUP in every thread.
    // The hotkeys it hears go to `pending`, and on to the switch once their wait is over.
    KeysService(KeysServiceOptions options, PendingSwitches& pending, ISessionRules& rules);
    ~KeysService();
    KeysService(const KeysService&) = delete;
    KeysService& operator=(const KeysService&) = delete;

    // False, with the reason, when the service cannot run (no signal or device events).
    bool ready(std::string& reason) const;
    // Until SIGTERM or SIGINT. SIGHUP reads the settings file again. Returns the exit code.
    int run();
    // Called on SIGHUP.
    std::function<void()> onReload;

private:
    struct Keyboard {
        std::unique_ptr<EvdevKeyboard> events;
    };

    void openMonitor();
    void addExistingKeyboards();
    void consider(udev_device* device);
    void dropKeyboard(int fd, const char* why);
    void readMonitor();
    void readFolderChanges();
    void readKeyboard(int fd);
    void hotkeyPressed(std::size_t hotkey, const std::string& keyboardName);
    // The time left until the next switch is due; false when none waits.
    bool pollTimeout(timespec& timeout) const;

    KeysServiceOptions options_;
    ISessionRules& rules_;
    PendingSwitches& pending_;
    KeyCombos combos_;
    int signals_ = -1;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int folderWatch_ = -1;  // inotify on the device folder
    std::string notReady_;
    std::map<int, Keyboard> keyboards_;  // by file descriptor
    std::set<std::string> refused_;      // nodes that could not be opened
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "keys/linux/keys_service.h"

#include <libudev.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/diagnostics.h"
#include "keys/hotkey_digits.h"
#include "keys/linux/evdev_keys.h"

namespace sorvane {
namespace {

// Turns key events from the machine's keyboards into hotkey presses and passes them to
// PendingSwitches, all from one ppoll() loop. The constructor sets up the signal, udev and inotify
// descriptors, and run() refuses to start when either of the first two failed. Start-up
// enumeration, udev events and folder changes all lead to consider(), which opens a keyboard once
// and files it in keyboards_ by descriptor. Ready keyboards are drained through the shared
// combos_, the session rules decide whether a match is the service's, and sendDue() sends it once
// its wait is over.
constexpr const char* kArea = "keys";

void debug(const std::string& text) {
    diagnose(kArea, Severity::Debug, text);
}

void info(const std::string& text) {
    diagnose(kArea, Severity::Info, text);
}

void warn(const std::string& text) {
    diagnose(kArea, Severity::Warning, text);
}

// A file that is missing or unreadable gives an empty string, not an error, so callers see it as
// "no capabilities listed".
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Decided from sysfs, before the node is opened: a device that is no keyboard is never
// opened at all.
bool isKeyboard(udev_device* device) {
    const char* sysname = udev_device_get_sysname(device);
    const char* syspath = udev_device_get_syspath(device);
    if (sysname == nullptr || syspath == nullptr || std::strncmp(sysname, "event", 5) != 0) {
        return false;
    }
    // For an event node, "device" in sysfs leads to the input device behind it, whose "ev" and
    // "key" files hold the bitmaps of event types and key codes it can send.
    const std::string capabilities = std::string(syspath) + "/device/capabilities/";
    return hasKeyboardCapabilities(firstLine(capabilities + "ev"), firstLine(capabilities + "key"));
}

}  // namespace

// Reads the file once and then answers from digits_, so readKeyboard() can ask on every wake-up
// without touching the disk. After reload() the next call reads and logs again.
HotkeyDigits MachineSettingsRules::digits() {
    if (!loaded_) {
        digits_ = readHotkeyDigits(path_);
        loaded_ = true;
        info("hotkey digits from " + path_ + ": " + digitsText(digits_));
    }
    return digits_;
}

KeysService::KeysService(KeysServiceOptions options, PendingSwitches& pending, ISessionRules& rules)
    : options_(std::move(options)), rules_(rules), pending_(pending) {
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGTERM);
    sigaddset(&wanted, SIGINT);
    sigaddset(&wanted, SIGHUP);
    // signalfd delivers just those signals that are blocked, so the caller's mask has to cover the
    // same three. Non-blocking matters because run() reads until the descriptor is empty.
    signals_ = signalfd(-1, &wanted, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals_ < 0) {
        notReady_ = std::string("no signal descriptor: ") + std::generic_category().message(errno);
        return;
    }
    openMonitor();
    // A node the service may not open yet (udev has not given it the input group) is tried
    // again when its permissions change.
    folderWatch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (folderWatch_ >= 0 &&
        inotify_add_watch(folderWatch_, options_.inputFolder.c_str(), IN_ATTRIB | IN_CREATE) < 0) {
        ::close(folderWatch_);
        // Losing the folder watch does not set notReady_: the service still runs on udev events,
        // and poll skips the negative descriptor.
        folderWatch_ = -1;
    }
}

KeysService::~KeysService() {
    keyboards_.clear();
    if (monitor_ != nullptr) {
        udev_monitor_unref(monitor_);
    }
    if (udev_ != nullptr) {
        udev_unref(udev_);
    }
    if (signals_ >= 0) {
        ::close(signals_);
    }
    if (folderWatch_ >= 0) {
        ::close(folderWatch_);
    }
}

bool KeysService::ready(std::string& reason) const {
    reason = notReady_;
    return notReady_.empty();
}

// Any failure here leaves its reason in notReady_, which keeps run() from ever using a null udev_
// or monitor_.
void KeysService::openMonitor() {
    udev_ = udev_new();
    if (udev_ == nullptr) {
        notReady_ = std::string("no udev context: ") + std::generic_category().message(errno);
        return;
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, options_.kernelEvents ? "kernel" : "udev");
    if (monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        notReady_ = std::string("device events cannot be received: ") +
                    std::generic_category().message(errno);
    }
}

// Runs after the monitor began receiving, so a keyboard plugged in meanwhile is not missed. It may
// be seen both here and as an event, which consider() allows for.
void KeysService::addExistingKeyboards() {
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    if (enumerate == nullptr) {
        return;
    }
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_sysname(enumerate, "event*");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        // A device that vanished since the scan gives null here and is passed over.
        if (udev_device* device =
                udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry))) {
            consider(device);
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
}

// The same node can arrive by enumeration, by udev and by several folder changes, so a repeat has
// to be harmless. The caller keeps ownership of the device and releases it afterwards.
void KeysService::consider(udev_device* device) {
    const char* node = udev_device_get_devnode(device);
    if (node == nullptr || !isKeyboard(device)) {
        return;
    }
    // The map is keyed by descriptor, so a node that is already open has to be searched for by its
    // path.
    for (const auto& [fd, keyboard] : keyboards_) {
        if (keyboard.events->node() == node) {
            return;
        }
    }
    std::string error;
    std::unique_ptr<EvdevKeyboard> events = EvdevKeyboard::open(node, error);
    if (!events) {
        // Said once per node; one that udev opens to the service later is tried again then.
        if (refused_.insert(node).second) {
            debug(std::string("keyboard ") + node + " cannot be read (yet): " + error);
        }
        return;
    }
    // Once a node has opened, a later refusal of it is news and is logged again.
    refused_.erase(node);
    debug("keyboard " + events->node() + " (" + events->name() + ") is listened to");
    // Taken before the move below, which leaves `events` empty.
    const int fd = events->fd();
    keyboards_[fd] = Keyboard{std::move(events)};
}

// `why` completes the log sentence after the node's path, as in "keyboard /dev/input/event3 was
// removed". An unknown descriptor is ignored.
void KeysService::dropKeyboard(int fd, const char* why) {
    const auto found = keyboards_.find(fd);
    if (found == keyboards_.end()) {
        return;
    }
    debug("keyboard " + found->second.events->node() + " " + why);
    // The kernel hands out freed descriptor numbers again, so what combos_ holds under this one
    // must not pass to the next keyboard that gets it.
    combos_.forget(fd);
    keyboards_.erase(found);
}

// Takes events until none is left. Actions other than "add" and "remove" are ignored here; a
// change of permissions is noticed by the folder watch instead.
void KeysService::readMonitor() {
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        if (action != nullptr && std::strcmp(action, "add") == 0) {
            consider(device);
        } else if (action != nullptr && std::strcmp(action, "remove") == 0 && node != nullptr) {
            for (const auto& [fd, keyboard] : keyboards_) {
                if (keyboard.events->node() == node) {
                    // Erases the entry the loop stands on, so the loop has to end at once; going
                    // on would use an invalid iterator.
                    dropKeyboard(fd, "was removed");
                    break;
                }
            }
        }
        udev_device_unref(device);
    }
}

// Retries nodes whose permissions changed or that were just created. Reads until the non-blocking
// descriptor has nothing left.
void KeysService::readFolderChanges() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(folderWatch_, buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length because the padded name follows the header: "event5" takes 16
            // bytes after a 16-byte header, so the next record starts 32 bytes on. Advancing
            // before the checks lets `continue` skip a record without looping on it.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // A record without a name is about the folder itself, not a node in it.
            if (event->len == 0 || std::strncmp(event->name, "event", 5) != 0) {
                continue;
            }
            if (udev_device* device =
                    udev_device_new_from_subsystem_sysname(udev_, "input", event->name)) {
                consider(device);
                udev_device_unref(device);
            }
        }
    }
}

void KeysService::readKeyboard(int fd) {
    const auto found = keyboards_.find(fd);
    if (found == keyboards_.end()) {
        return;
    }
    // The digits can change with the active session, so they are refreshed before the waiting keys
    // are matched.
    combos_.setDigits(rules_.digits());
    const DrainResult result = drainKeyboard(*found->second.events, fd, combos_);
    // Copied, because dropKeyboard() destroys the keyboard while the hotkeys it sent before it
    // went are still to be handled below.
    const std::string name = found->second.events->name();
    if (result.gone) {
        dropKeyboard(fd, "can no longer be read");
    }
    for (const std::size_t hotkey : result.hotkeys) {
        hotkeyPressed(hotkey, name);
    }
}

// `hotkey` indexes kHotkeyBindings unchecked. Whose hotkey it is gets settled at the moment of the
// press, not when the wait ends.
void KeysService::hotkeyPressed(std::size_t hotkey, const std::string& keyboardName) {
    const HotkeyBinding& binding = kHotkeyBindings[hotkey];
    if (!rules_.serviceSends(hotkey)) {
        debug(std::string("the ") + binding.action + " hotkey on " + keyboardName +
              " is the session's own: left to it");
        return;
    }
    debug(std::string("the ") + binding.action + " hotkey on " + keyboardName +
          ": switching after the wait");
    pending_.hotkeyPressed(hotkey, std::chrono::steady_clock::now());
}

bool KeysService::pollTimeout(timespec& timeout) const {
    const std::optional<PendingSwitches::Clock::time_point> due = pending_.nextDue();
    if (!due) {
        return false;  // asleep until something happens
    }
    // To the nanosecond: a wait rounded up to whole milliseconds would add to every switch.
    const auto left =
        std::max(std::chrono::nanoseconds(0), std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  *due - std::chrono::steady_clock::now()));
    // Splits the rest into whole seconds and nanoseconds: 1.25 s left gives 1 and 250000000. A
    // switch already overdue was raised to 0 above, so ppoll() returns at once instead of
    // rejecting a negative time.
    timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
    return true;
}

// Returns 1 when set-up or ppoll() failed and 0 when told to stop. Each round rebuilds the poll
// list, sleeps, sends what is due, then handles what woke it.
int KeysService::run() {
    if (!notReady_.empty()) {
        warn("sorvane-keys cannot run: " + notReady_);
        return 1;
    }
    addExistingKeyboards();
    combos_.setDigits(rules_.digits());
    info("listening to " + std::to_string(keyboards_.size()) + " keyboard(s)");
    std::vector<pollfd> fds;
    std::vector<ISessionRules::Watch> watches;
    for (;;) {
        // Asked anew each round, since the rules' descriptors can come and go, and kept until the
        // handlers below have run. Asking may itself update the rules, so it comes before the
        // sleep.
        watches = rules_.watches();
        fds.clear();
        fds.push_back({signals_, POLLIN, 0});
        fds.push_back({udev_monitor_get_fd(monitor_), POLLIN, 0});
        fds.push_back({folderWatch_, POLLIN, 0});
        for (const ISessionRules::Watch& watch : watches) {
            fds.push_back({watch.fd, watch.events, 0});
        }
        // Slots 0 to 2 are fixed, then come the watches, then the keyboards: with two watches they
        // sit in slots 3 and 4, and this is 5.
        const std::size_t firstKeyboard = fds.size();
        for (const auto& [fd, keyboard] : keyboards_) {
            fds.push_back({fd, POLLIN, 0});
        }
        timespec timeout{};
        const int ready =
            ppoll(fds.data(), fds.size(), pollTimeout(timeout) ? &timeout : nullptr, nullptr);
        if (ready < 0 && errno != EINTR) {
            warn(std::string("poll failed: ") + std::generic_category().message(errno));
            return 1;
        }
        // Done before looking at `ready`, because a plain timeout is how a waiting switch normally
        // comes due.
        pending_.sendDue(std::chrono::steady_clock::now());
        // After a timeout or an interrupting signal there are no events to look at.
        if (ready <= 0) {
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            signalfd_siginfo signal{};
            while (::read(signals_, &signal, sizeof signal) == sizeof signal) {
                if (signal.ssi_signo == SIGHUP) {
                    if (onReload) {
                        onReload();
                    }
                    // onReload has to run first: it marks the settings as unread, and this call
                    // then reads them.
                    combos_.setDigits(rules_.digits());
                } else {
                    info("stopping");
                    return 0;
                }
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            readMonitor();
        }
        if ((fds[2].revents & POLLIN) != 0) {
            readFolderChanges();
        }
        for (std::size_t i = 3; i < firstKeyboard; ++i) {
            if (fds[i].revents != 0) {
                watches[i - 3].onReady();
            }
        }
        // The list dates from before the sleep. A keyboard that readMonitor() dropped this round
        // is still in it, and readKeyboard() ignores it; one just added waits for the next round.
        for (std::size_t i = firstKeyboard; i < fds.size(); ++i) {
            // Errors and hang-ups go to readKeyboard() too, so that a device that is gone can be
            // dropped; left in the list it would wake ppoll() again at once.
            if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0) {
                readKeyboard(fds[i].fd);
            }
        }
        pending_.sendDue(std::chrono::steady_clock::now());
    }
}

}  // namespace sorvane

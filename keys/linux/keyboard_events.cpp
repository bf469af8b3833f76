// SPDX-License-Identifier: MIT
#include "keys/linux/keyboard_events.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "keys/linux/evdev_keys.h"

namespace sorvane {

// Opens a keyboard's event node, hands out its events one by one and feeds them to the hotkey
// rules. After an overflow, next() goes over to reading the keys' state anew, and resyncing_ keeps
// that mode between calls because one resync can yield many events. drainKeyboard calls next()
// until nothing waits, the device is gone or the limit is reached, passing what keyEventOf
// recognises to KeyCombos.
std::unique_ptr<EvdevKeyboard> EvdevKeyboard::open(const std::string& node, std::string& error) {
    // O_NONBLOCK makes a read with nothing waiting return -EAGAIN, which next() reports as
    // Drained; without it the read would block.
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::generic_category().message(errno);
        return nullptr;
    }
    libevdev* device = nullptr;
    const int rc = libevdev_new_from_fd(fd, &device);
    if (rc < 0) {
        error = std::string("not an input device: ") + std::generic_category().message(-rc);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<EvdevKeyboard>(new EvdevKeyboard(fd, device, node));
}

EvdevKeyboard::EvdevKeyboard(int fd, libevdev* device, std::string node)
    : fd_(fd), device_(device), node_(std::move(node)) {
    const char* name = libevdev_get_name(device_);
    name_ = name != nullptr ? name : "";
}

EvdevKeyboard::~EvdevKeyboard() {
    // libevdev_free leaves the descriptor open, so it is closed separately.
    libevdev_free(device_);
    ::close(fd_);
}

ReadStatus EvdevKeyboard::next(input_event& event) {
    for (;;) {
        if (resyncing_) {
            const int rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_SYNC, &event);
            // During a resync this status comes with each event that is handed out, and -EAGAIN
            // marks the end.
            if (rc == LIBEVDEV_READ_STATUS_SYNC) {
                return ReadStatus::FoundEvent;
            }
            // The state is whole again (-EAGAIN), or the device broke meanwhile.
            resyncing_ = false;
            if (rc != -EAGAIN) {
                return ReadStatus::Gone;
            }
            continue;
        }
        const int rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_NORMAL, &event);
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            return ReadStatus::Event;
        }
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // The kernel's buffer overflowed: the keys' state is read anew.
            resyncing_ = true;
            continue;
        }
        if (rc == -EAGAIN) {
            return ReadStatus::Drained;
        }
        // -ENODEV once unplugged; -EINVAL for reads of a length that is no whole event.
        return ReadStatus::Gone;
    }
}

DrainResult drainKeyboard(IKeyboardEvents& events, int keyboard, KeyCombos& combos,
                          std::size_t limit) {
    DrainResult result;
    for (std::size_t n = 0; n < limit; ++n) {
        input_event event{};
        const ReadStatus status = events.next(event);
        if (status == ReadStatus::Drained) {
            break;
        }
        if (status == ReadStatus::Gone) {
            // Otherwise a Ctrl held while the keyboard was unplugged would go on counting for the
            // other keyboards. Hotkeys collected before this point are still returned.
            combos.forget(keyboard);
            result.gone = true;
            break;
        }
        const std::optional<KeyEvent> key = keyEventOf(event, status == ReadStatus::FoundEvent);
        // Events that mean nothing to the rules still count towards the limit.
        if (!key) {
            continue;
        }
        if (const std::optional<std::size_t> hotkey =
                combos.feed(keyboard, key->key, key->action)) {
            result.hotkeys.push_back(*hotkey);
        }
    }
    return result;
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The events of one keyboard, read as they come, and what the hotkey rules make of them.
// The source is an interface so that the rules' handling of every kind of read (events,
// events found again after an overflow, a device that went away or reads garbage) can be
// tried without a kernel; the service reads real devices through libevdev.
#pragma once

#include <linux/input.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "keys/key_combos.h"

struct libevdev;

namespace sorvane {

enum class ReadStatus {
    Event,       // an event as it happened
    FoundEvent,  // a key's state found anew after the kernel dropped events
    Drained,     // nothing more waits for now
    Gone,        // the device cannot be read any more: unplugged, or it reads garbage
};

class IKeyboardEvents {
public:
    virtual ~IKeyboardEvents() = default;
    virtual ReadStatus next(input_event& event) = 0;
};

// A keyboard's event node, opened for reading only and never grabbed: every other reader
// gets every key as before.
class EvdevKeyboard final : public IKeyboardEvents {
public:
    // Null when the node cannot be opened or is no evdev device; `error` says why.
    static std::unique_ptr<EvdevKeyboard> open(const std::string& node, std::string& error);
    ~EvdevKeyboard() override;
    EvdevKeyboard(const EvdevKeyboard&) = delete;
    EvdevKeyboard& operator=(const EvdevKeyboard&) = delete;

    int fd() const { return fd_; }
    const std::string& node() const { return node_; }
    const std::string& name() const { return name_; }

    ReadStatus next(input_event& event) override;

private:
    EvdevKeyboard(int fd, libevdev* device, std::string node);

    int fd_;
    libevdev* device_;
    std::string node_;
    std::string name_;
    bool resyncing_ = false;
};

struct DrainResult {
    std::vector<std::size_t> hotkeys;  // the hotkeys pressed, in order (kHotkeyBindings)
    bool gone = false;                 // the keyboard is to be dropped
};

// Reads what waits on one keyboard, at most `limit` events, so that a keyboard that never
// stops sending cannot starve the others; the rest is read on the next wake-up. A keyboard
// that is gone is also forgotten by the rules.
DrainResult drainKeyboard(IKeyboardEvents& events, int keyboard, KeyCombos& combos,
                          std::size_t limit = 256);

}  // namespace sorvane

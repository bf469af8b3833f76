// SPDX-License-Identifier: MIT
// The switch commands of hotkeys the keys service heard, each waiting its 500 ms before it is
// sent, as the program's hotkeys wait. The switch is found and opened at the press, within
// the wait, so that only the write is left when the wait is over; it is looked for again
// then if it was not there at the press. Nothing here waits: the service sleeps until
// nextDue() and calls sendDue().
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

#include "device/hid_access.h"

namespace sorvane {

// The wait between a hotkey and its report: the same as the program's hotkeys', so that the
// keys are up before the keyboard goes to the other computer.
inline constexpr std::chrono::milliseconds kHotkeySettle{500};

class PendingSwitches {
public:
    using Clock = std::chrono::steady_clock;

    PendingSwitches(IHidAccess& hid, std::chrono::milliseconds settle)
        : hid_(hid), settle_(settle) {}
    // Closes the switch where a command was still waiting.
    ~PendingSwitches();
    PendingSwitches(const PendingSwitches&) = delete;
    PendingSwitches& operator=(const PendingSwitches&) = delete;

    // `hotkey` indexes kHotkeyBindings; `pressed` is when its key went down.
    void hotkeyPressed(std::size_t hotkey, Clock::time_point pressed);
    // Sends every command whose wait is over by `now`, in the order pressed.
    void sendDue(Clock::time_point now);
    // When the next command is due, or nothing when none waits.
    std::optional<Clock::time_point> nextDue() const;

private:
    struct Pending {
        Clock::time_point due;
        std::size_t hotkey;
        HidHandle handle;
    };
    HidHandle openSwitch();

    IHidAccess& hid_;
    std::chrono::milliseconds settle_;
    std::deque<Pending> pending_;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// One switch per double click on the tray icon. Users double-click tray icons out of habit,
// and the system reports a double click as two activations (a click, then a double click
// that ends with a second release); switching twice would put a two-port switch back where
// it was. An activation that comes within the double-click time of the last one that was
// taken is the second half of a double click, and is dropped.
#pragma once

#include <cstdint>
#include <optional>

namespace sorvane {

class ClickGate {
public:
    // `doubleClickMs`: the system's double-click time.
    explicit ClickGate(std::uint32_t doubleClickMs) : doubleClickMs_(doubleClickMs) {}

    void setDoubleClickTime(std::uint32_t doubleClickMs) { doubleClickMs_ = doubleClickMs; }

    // Whether an activation at `nowMs` (a millisecond clock that may wrap) is taken.
    bool accept(std::uint32_t nowMs) {
        if (last_ && static_cast<std::uint32_t>(nowMs - *last_) < doubleClickMs_) {
            return false;
        }
        last_ = nowMs;
        return true;
    }

private:
    std::uint32_t doubleClickMs_;
    std::optional<std::uint32_t> last_;
};

}  // namespace sorvane

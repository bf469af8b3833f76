// SPDX-License-Identifier: MIT
// Everything the keys service takes from outside: the socket's one-line reports, the events
// a keyboard sends (any bytes, cut into events, with a tail that is no whole event), and a
// device's capability words in sysfs. The first byte picks which.
#include <linux/input.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "hotkeys/keys_service_report.h"
#include "keys/linux/evdev_keys.h"
#include "keys/linux/keyboard_events.h"

using sorvane::fuzz::require;

namespace {

// The bytes as a keyboard's reads: whole events, then, for a tail that is no whole event,
// the read that fails as a garbled one does.
class BytesKeyboard final : public sorvane::IKeyboardEvents {
public:
    explicit BytesKeyboard(std::string_view bytes) : bytes_(bytes) {}
    sorvane::ReadStatus next(input_event& event) override {
        if (bytes_.empty()) {
            return sorvane::ReadStatus::Drained;
        }
        if (bytes_.size() < sizeof event) {
            bytes_ = {};
            return sorvane::ReadStatus::Gone;
        }
        std::memcpy(&event, bytes_.data(), sizeof event);
        bytes_.remove_prefix(sizeof event);
        // Every seventh event is one found again after an overflow.
        return ++count_ % 7 == 0 ? sorvane::ReadStatus::FoundEvent : sorvane::ReadStatus::Event;
    }

private:
    std::string_view bytes_;
    unsigned count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            const auto report = sorvane::parseSessionReport(rest);
            if (report) {
                require(rest.size() <= sorvane::kMaxReportLength, "took a report over the limit");
                require(sorvane::sessionReportMessage(report->first, report->second) == rest,
                        "a report that does not say again what it read");
            }
            break;
        }
        case 1: {
            sorvane::KeyCombos combos;
            BytesKeyboard keyboard(rest);
            for (int round = 0; round < 64; ++round) {
                const sorvane::DrainResult result = sorvane::drainKeyboard(keyboard, 1, combos, 16);
                for (const std::size_t hotkey : result.hotkeys) {
                    require(hotkey < sorvane::kHotkeyCount, "a hotkey that is none of the three");
                }
                if (result.gone) {
                    break;
                }
            }
            break;
        }
        default: {
            const std::size_t line = rest.find('\n');
            const std::string ev(rest.substr(0, line));
            const std::string keys(line == std::string_view::npos ? std::string_view()
                                                                  : rest.substr(line + 1));
            const bool keyboard = sorvane::hasKeyboardCapabilities(ev, keys);
            // A keyboard stays one with more keys: another word of zeros in front adds none.
            require(!keyboard || sorvane::hasKeyboardCapabilities(ev, "0 " + keys),
                    "a leading zero word changed the verdict");
            break;
        }
    }
    return 0;
}

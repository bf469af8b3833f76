// SPDX-License-Identifier: MIT
// System-wide hotkeys and injected key releases, in the virtual-key codes of the keyboard
// (0x30-0x39 the digits, 0x41-0x5A the letters, 0x11 Control, 0x12 Alt).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvane {

inline constexpr unsigned kModAlt = 0x0001;
inline constexpr unsigned kModControl = 0x0002;

inline constexpr unsigned kVkControl = 0x11;
inline constexpr unsigned kVkMenu = 0x12;  // Alt

// The answer to a registration: whether the combination is held now, and where it is not,
// why, in words the user can act on ("another program holds these keys").
struct HotkeyResult {
    bool ok = false;
    std::string reason;  // empty when ok

    static HotkeyResult registered() { return {true, {}}; }
    static HotkeyResult refused(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// The reason given where the hotkeys' own table finds the combination held under another id.
inline constexpr const char* kHeldByAnotherHotkey = "another Sorvane hotkey holds these keys";

class IHotkeys {
public:
    virtual ~IHotkeys() = default;
    // Refused when the combination is taken, by another program or under another id here, or
    // when the key has no equivalent on this system. A press is delivered to the form's
    // hotkey handler with this id.
    virtual HotkeyResult registerHotKey(int id, unsigned modifiers, unsigned virtualKey) = 0;
    virtual void unregisterHotKey(int id) = 0;
    // Where the system answers in its own time (a desktop that binds the keys later), the
    // registration of `id` as it stands now; nothing where registerHotKey's answer stands.
    // The form asks again each time the onNoteChange function runs.
    virtual std::optional<HotkeyResult> currentResult(int /*id*/) const { return std::nullopt; }
    // What the combination also types on the keyboard's current layout, in the UI's narrow
    // text: on Windows Ctrl+Alt is AltGr, and on many layouts AltGr+digit is a character
    // (@, #, {...) that the hotkey would take from every program. Empty where it types none.
    virtual std::string alsoTypes(unsigned /*modifiers*/, unsigned /*virtualKey*/) { return {}; }
    // What the user should know about these hotkeys beyond which ones were registered, for
    // the tray's tooltip; empty where a registration's answer says it all.
    virtual std::string note() const { return {}; }
    // Runs `changed` whenever note() or a currentResult() changes (an empty function stops it).
    // Taken by value, as a sink: the platforms that watch keep it (by move).
    // NOLINTNEXTLINE(performance-unnecessary-value-param): ignored only here, where none does
    virtual void onNoteChange(std::function<void()> /*changed*/) {}
};

class IKeyInjector {
public:
    virtual ~IKeyInjector() = default;
    // Injects the releases of the keys, in the order given, and returns once the system has
    // them; a key with no equivalent on this system is skipped. One call for all the keys of a
    // hotkey, so that a system that must be waited on is waited on once.
    virtual void releaseKeys(const std::vector<unsigned>& virtualKeys) = 0;
};

// For where keys cannot be released, or need not be.
class NoKeyReleases final : public IKeyInjector {
public:
    void releaseKeys(const std::vector<unsigned>&) override {}
};

}  // namespace sorvane

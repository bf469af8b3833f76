// SPDX-License-Identifier: MIT
#include "hotkeys/linux/x11_hotkeys.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "hotkeys/linux/x11_virtual_keys.h"

namespace sorvane {
namespace {

// Turns hotkey registrations into key grabs on the root window and maps the key presses they bring
// back to ids. registerHotKey resolves a virtual key to keycodes and modifiers through the
// keyboard map, then grabs each keycode under every combination of the lock keys, so hotkeyFor can
// ignore the locks when it compares. Each registration keeps the grabs it was granted, because a
// release must name the same keycodes and modifiers even after the map has changed. When the
// keyboard changes, followKeyboardChanges releases the grabs, reads a new map and grabs again.
constexpr std::uint8_t kEventTypeMask = 0x7f;  // the top bit marks a SendEvent
constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
constexpr std::uint8_t kXkbMapNotify = 1;

// Where the XKB extension's events start on this connection. Asked with the core request, so
// that nothing links the XKB library for one number.
std::uint8_t xkbFirstEvent(xcb_connection_t* connection) {
    static constexpr char kName[] = "XKEYBOARD";
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr),
        &std::free);
    // 0 stands for no XKB: the events of X extensions start at 64, so it cannot be mistaken for a
    // real code.
    return reply && reply->present ? reply->first_event : 0;
}

// Takes the error of a checked request, if any, and frees it: the caller only needs its code,
// 0 when the request worked.
std::uint8_t errorOf(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection, cookie), &std::free);
    return error != nullptr ? error->error_code : 0;
}

// Why the X server refused a grab.
std::string grabRefusal(std::uint8_t errorCode) {
    if (errorCode == XCB_ACCESS) {
        return "another X11 program holds these keys";
    }
    return "the X server refused the keys, X error " + std::to_string(errorCode);
}

// One common keycode is enough for a clash, since a press of that key would match both.
bool sharesKeycode(const std::vector<xcb_keycode_t>& a, const std::vector<xcb_keycode_t>& b) {
    return std::any_of(a.begin(), a.end(), [&b](xcb_keycode_t keycode) {
        return std::find(b.begin(), b.end(), keycode) != b.end();
    });
}

}  // namespace

X11Hotkeys::X11Hotkeys(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection),
      root_(root),
      xkbFirstEvent_(xkbFirstEvent(connection)),
      map_(connection) {}

// The grabs are released over connection_, which must therefore still be open here.
X11Hotkeys::~X11Hotkeys() {
    for (const auto& [id, registration] : registrations_) {
        ungrab(registration.grabs);
    }
}

HotkeyResult X11Hotkeys::registerHotKey(int id, unsigned modifiers, unsigned virtualKey) {
    // The id's old grabs go first, so registering again replaces them; if the new keys are then
    // refused, the id is left with no hotkey.
    unregisterHotKey(id);
    std::string why;
    auto registration = resolve(modifiers, virtualKey, &why);
    if (!registration) {
        return HotkeyResult::refused(why);
    }
    // This has to be checked here: the X server answers BadAccess only for another client's grab
    // and would let a second one of our own replace the first.
    if (takenByAnotherId(id, *registration)) {
        return HotkeyResult::refused(kHeldByAnotherHotkey);
    }
    std::uint8_t refusal = 0;
    registration->grabs = grab(grabsFor(*registration), &refusal);
    if (refusal != 0) {
        // Half a hotkey would fire with some lock states and not others: give it all back.
        ungrab(registration->grabs);
        return HotkeyResult::refused(grabRefusal(refusal));
    }
    registrations_.emplace(id, std::move(*registration));
    return HotkeyResult::registered();
}

void X11Hotkeys::unregisterHotKey(int id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end()) {
        return;
    }
    ungrab(found->second.grabs);
    registrations_.erase(found);
}

std::optional<int> X11Hotkeys::hotkeyFor(const xcb_generic_event_t* event) const {
    if (event == nullptr || (event->response_type & kEventTypeMask) != XCB_KEY_PRESS) {
        return std::nullopt;
    }
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // The high byte holds the mouse buttons; the lock keys may be in any state.
    const auto held = static_cast<std::uint16_t>(press->state & 0xff & ~map_.allLocksMask());
    for (const auto& [id, registration] : registrations_) {
        // The modifiers must match exactly. With a locks mask of 0x12, a state of 0x116 is reduced
        // to 0x04, plain Ctrl, and matches a Ctrl hotkey; with Shift held as well it becomes 0x05
        // and does not.
        if (held == registration.xModifiers &&
            std::find(registration.keycodes.begin(), registration.keycodes.end(), press->detail) !=
                registration.keycodes.end()) {
            return id;
        }
    }
    return std::nullopt;
}

bool X11Hotkeys::followKeyboardChanges(const xcb_generic_event_t* event) {
    if (!isKeyboardChange(event)) {
        return false;
    }
    grabAgainInNewMap();
    return true;
}

bool X11Hotkeys::isKeyboardChange(const xcb_generic_event_t* event) const {
    if (event == nullptr) {
        return false;
    }
    const auto type = static_cast<std::uint8_t>(event->response_type & kEventTypeMask);
    if (type == XCB_MAPPING_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
        // A new order of the mouse buttons leaves keycodes and modifiers as they are.
        return notify->request != XCB_MAPPING_POINTER;
    }
    // All XKB events share one code; the byte after it tells them apart.
    if (xkbFirstEvent_ != 0 && type == xkbFirstEvent_) {
        const auto xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
        return xkbType == kXkbNewKeyboardNotify || xkbType == kXkbMapNotify;
    }
    return false;
}

// The old grabs are all released before the first new one is made. A keycode may have passed from
// one hotkey to another, and releasing the old holder's grab later would take away the new
// holder's.
void X11Hotkeys::grabAgainInNewMap() {
    for (auto& entry : registrations_) {
        ungrab(entry.second.grabs);
        entry.second.grabs.clear();
    }
    map_ = X11KeyboardMap(connection_);
    for (auto& entry : registrations_) {
        Registration& registration = entry.second;
        const auto moved = resolve(registration.modifiers, registration.virtualKey);
        if (!moved) {
            // The registration stays, with nothing to match or release, so that a later map which
            // has the key again can bring it back.
            registration.keycodes.clear();
            continue;
        }
        registration.keycodes = moved->keycodes;
        registration.xModifiers = moved->xModifiers;
        std::uint8_t refusal = 0;
        registration.grabs = grab(grabsFor(registration), &refusal);
    }
}

// Builds a registration from the current map without grabbing anything yet, or returns nothing and
// puts the reason in why, which may be null.
std::optional<X11Hotkeys::Registration> X11Hotkeys::resolve(unsigned modifiers, unsigned virtualKey,
                                                            std::string* why) const {
    const auto refuse = [why](const char* reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return std::nullopt;
    };
    if ((modifiers & ~(kModControl | kModAlt)) != 0) {
        return refuse("only Ctrl and Alt can be held with the key");
    }
    const auto keysym = hotkeyKeysym(virtualKey);
    if (!keysym) {
        return refuse("the key has no name on X11");
    }
    Registration registration;
    registration.modifiers = modifiers;
    registration.virtualKey = virtualKey;
    registration.keycodes = map_.keycodesOf(*keysym);
    if (registration.keycodes.empty()) {
        return refuse("this keyboard has no such key");
    }
    if ((modifiers & kModControl) != 0) {
        registration.xModifiers |= XCB_MOD_MASK_CONTROL;
    }
    if ((modifiers & kModAlt) != 0) {
        registration.xModifiers |= map_.altMask();
    }
    return registration;
}

// Compares the resolved keycodes and X modifiers, not the virtual keys, so two different virtual
// keys that land on the same physical key count as a clash.
bool X11Hotkeys::takenByAnotherId(int id, const Registration& wanted) const {
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
        return entry.first != id && entry.second.xModifiers == wanted.xModifiers &&
               sharesKeycode(entry.second.keycodes, wanted.keycodes);
    });
}

std::vector<X11Hotkeys::Grab> X11Hotkeys::grabsFor(const Registration& registration) const {
    // Every subset of the lock masks, the empty one included.
    std::vector<std::uint16_t> variants = {0};
    // Each lock mask doubles the list, and count is fixed beforehand because the list grows inside
    // the loop. Masks 0x02 and 0x10 give 0, 0x02, 0x10 and 0x12: four grabs for each keycode.
    for (const std::uint16_t lock : map_.lockMasks()) {
        const std::size_t count = variants.size();
        for (std::size_t i = 0; i < count; ++i) {
            variants.push_back(static_cast<std::uint16_t>(variants[i] | lock));
        }
    }
    std::vector<Grab> grabs;
    for (const xcb_keycode_t keycode : registration.keycodes) {
        for (const std::uint16_t locks : variants) {
            grabs.push_back({keycode, static_cast<std::uint16_t>(registration.xModifiers | locks)});
        }
    }
    return grabs;
}

std::vector<X11Hotkeys::Grab> X11Hotkeys::grab(const std::vector<Grab>& wanted,
                                               std::uint8_t* refusal) {
    // All requests go out before the first answer is awaited: one round trip, not one per grab.
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(wanted.size());
    for (const Grab& each : wanted) {
        cookies.push_back(xcb_grab_key_checked(connection_, 1, root_, each.modifiers, each.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    // Holds just the grabs that succeeded, so the caller can release exactly these; refusal gets
    // the first error code, or stays 0 when all were granted. The loop goes on after an error,
    // because the later requests are already sent and may have been granted.
    std::vector<Grab> granted;
    *refusal = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // BadAccess: another client holds this combination.
        const std::uint8_t error = errorOf(connection_, cookies[i]);
        if (error != 0) {
            *refusal = *refusal != 0 ? *refusal : error;
        } else {
            granted.push_back(wanted[i]);
        }
    }
    return granted;
}

void X11Hotkeys::ungrab(const std::vector<Grab>& grabs) {
    // Checked, so that the keys are free for other clients by the time this returns.
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(grabs.size());
    for (const Grab& each : grabs) {
        cookies.push_back(xcb_ungrab_key_checked(connection_, each.keycode, root_, each.modifiers));
    }
    for (const xcb_void_cookie_t cookie : cookies) {
        // Only the wait counts here; the error code of a failed release is ignored.
        errorOf(connection_, cookie);
    }
}

}  // namespace sorvane

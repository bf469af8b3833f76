// SPDX-License-Identifier: MIT
#include "tests/hotkeys_linux/other_x_client.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace sorvane::test {
namespace {

// Replies and errors from xcb are allocated with malloc and belong to the caller, so the deleter
// is free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A null raw pointer gives an empty Reply, which callers test as "no reply" or "no error".
template <typename T>
Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

}  // namespace

OtherXClient::OtherXClient(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
    // xcb_connect returns an object even on failure, so the error has to be asked for. The
    // destructor does not run when a constructor throws, hence the disconnect here.
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to X display " + display);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

OtherXClient::~OtherXClient() {
    // Last pressed goes up first, so modifiers pressed before a key outlast it.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // Fake input may still sit in the output buffer; the round trip gets it to the server before
    // the connection closes.
    sync();
    xcb_disconnect(connection_);
}

// Reads the keyboard map afresh on each call, so a change made by setKeysyms is seen. The list
// found ends with XCB_NO_SYMBOL and is null when nothing matches, which leaves 0.
xcb_keycode_t OtherXClient::keycodeOf(xcb_keysym_t keysym) const {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    auto found = reply(xcb_key_symbols_get_keycode(symbols, keysym));
    xcb_key_symbols_free(symbols);
    xcb_keycode_t lowest = 0;
    for (const xcb_keycode_t* code = found.get(); code != nullptr && *code != XCB_NO_SYMBOL;
         ++code) {
        if (lowest == 0 || *code < lowest) {
            lowest = *code;
        }
    }
    return lowest;
}

std::uint8_t OtherXClient::grabKey(std::uint16_t modifiers, xcb_keycode_t keycode) {
    // The checked request waits for the server's verdict; a null error means the grab was granted.
    auto error = reply(xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 1, root_, modifiers, keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    return error ? error->error_code : 0;
}

void OtherXClient::ungrabKey(std::uint16_t modifiers, xcb_keycode_t keycode) {
    auto error = reply(xcb_request_check(
        connection_, xcb_ungrab_key_checked(connection_, keycode, root_, modifiers)));
}

void OtherXClient::press(xcb_keycode_t keycode) {
    xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    held_.push_back(keycode);
    sync();
}

void OtherXClient::release(xcb_keycode_t keycode) {
    xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Drops every entry for the keycode, so the destructor does not release it again.
    held_.erase(std::remove(held_.begin(), held_.end(), keycode), held_.end());
    sync();
}

void OtherXClient::tap(xcb_keycode_t keycode) {
    press(keycode);
    release(keycode);
}

void OtherXClient::type(std::initializer_list<xcb_keycode_t> keycodes) {
    for (const xcb_keycode_t keycode : keycodes) {
        press(keycode);
    }
    for (auto it = std::rbegin(keycodes); it != std::rend(keycodes); ++it) {
        release(*it);
    }
}

bool OtherXClient::isDown(xcb_keycode_t keycode) const {
    auto keymap =
        reply(xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
    // The keymap holds one bit per keycode: 38 is byte 4, bit 6 (mask 0x40). Without a reply the
    // key counts as up.
    return keymap && (keymap->keys[keycode / 8] & (1u << (keycode % 8))) != 0;
}

bool OtherXClient::setKeysyms(xcb_keycode_t keycode, const std::vector<xcb_keysym_t>& keysyms) {
    // An empty list becomes a single 0, which is XCB_NO_SYMBOL.
    const std::vector<xcb_keysym_t> row = keysyms.empty() ? std::vector<xcb_keysym_t>{0} : keysyms;
    auto error = reply(xcb_request_check(
        connection_,
        xcb_change_keyboard_mapping_checked(connection_, 1, keycode,
                                            static_cast<std::uint8_t>(row.size()), row.data())));
    return !error;
}

// The request replaces the whole modifier map, so the other bindings are read first and sent back
// with it. modifierIndex indexes rows directly and must be 0 to 7.
bool OtherXClient::bindToModifier(xcb_keycode_t keycode, int modifierIndex) {
    auto current = reply(xcb_get_modifier_mapping_reply(
        connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!current) {
        return false;
    }
    const int per = current->keycodes_per_modifier;
    const xcb_keycode_t* table = xcb_get_modifier_mapping_keycodes(current.get());
    std::vector<std::vector<xcb_keycode_t>> rows(8);
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < per; ++i) {
            // The table is eight rows of per slots: with per 4, Control (2) starts at slot 8.
            // Zeros are empty slots.
            const xcb_keycode_t code = table[modifier * per + i];
            if (code != 0 && code != keycode) {
                rows[modifier].push_back(code);
            }
        }
    }
    rows[modifierIndex].push_back(keycode);
    // All rows must share one width, that of the longest; shorter ones are padded with 0. A
    // longest row of 3 gives 24 slots.
    std::size_t width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.size());
    }
    std::vector<xcb_keycode_t> flat(8 * width, 0);
    for (std::size_t modifier = 0; modifier < 8; ++modifier) {
        std::copy(rows[modifier].begin(), rows[modifier].end(),
                  flat.begin() + static_cast<std::ptrdiff_t>(modifier * width));
    }
    auto result = reply(xcb_set_modifier_mapping_reply(
        connection_,
        xcb_set_modifier_mapping(connection_, static_cast<std::uint8_t>(width), flat.data()),
        nullptr));
    // The server can also answer busy or failed, and both return false.
    return result && result->status == XCB_MAPPING_STATUS_SUCCESS;
}

// The server handles a client's requests in order, so once this reply arrives the earlier ones are
// done. The focus itself is not used.
void OtherXClient::sync() const {
    auto focus =
        reply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace sorvane::test

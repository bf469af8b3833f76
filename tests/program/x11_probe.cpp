// SPDX-License-Identifier: MIT
// A second X client for the program's tests: checks whether a Ctrl+Alt+key combination is
// free, and asks a window to close the way a window manager does.
//
//   x11_probe grab <char>          exit 0 when Ctrl+Alt+<char> could be grabbed (then let go)
//   x11_probe wm-close <window>    sends WM_DELETE_WINDOW to the window (decimal or 0x id)
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

int grab(xcb_connection_t* c, xcb_window_t root, char key) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(key));
    xcb_key_symbols_free(symbols);
    if (codes == nullptr || codes[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "no keycode for %c\n", key);
        std::free(codes);
        return 2;
    }
    const std::uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    xcb_generic_error_t* error = xcb_request_check(
        c,
        xcb_grab_key_checked(c, 1, root, mods, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const int result = error == nullptr ? 0 : 1;
    std::free(error);
    xcb_ungrab_key(c, codes[0], root, mods);
    xcb_flush(c);
    std::free(codes);
    std::printf(result == 0 ? "free\n" : "taken\n");
    return result;
}

int wmClose(xcb_connection_t* c, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: x11_probe grab <char> | wm-close <window>\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "cannot connect to the X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    int result = 2;
    if (std::string(argv[1]) == "grab") {
        result = grab(c, root, argv[2][0]);
    } else if (std::string(argv[1]) == "wm-close") {
        result = wmClose(c, static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)));
    }
    xcb_disconnect(c);
    return result;
}

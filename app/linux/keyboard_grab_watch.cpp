// SPDX-License-Identifier: MIT
#include "app/linux/keyboard_grab_watch.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace sorvane {
namespace {

// After a window is mapped or unmapped: when to look at the keyboard again, in ms from the
// previous probe.
constexpr std::array<int, 4> kProbeDelaysMs = {0, 50, 200, 750};

}  // namespace

KeyboardGrabWatch::KeyboardGrabWatch(const std::string& display, std::function<void()> changed,
                                     std::function<bool()> wanted)
    : changed_(std::move(changed)), wanted_(std::move(wanted)) {
    again_.setSingleShot(true);
    QObject::connect(&again_, &QTimer::timeout, &again_, [this] {
        probe(true);
        probeSoon();
    });
    if (display.empty()) {
        return;
    }
    int screenNumber = 0;
    connection_ = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    root_ = screens.data->root;
    rootWidth_ = screens.data->width_in_pixels;
    rootHeight_ = screens.data->height_in_pixels;
    // Added to whatever others select on the root: each client has a mask of its own.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readEvents(); });
    probe(false);  // a locker may already run; the caller asks grabbed() when it is ready
}

KeyboardGrabWatch::~KeyboardGrabWatch() {
    notifier_.reset();
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

void KeyboardGrabWatch::readEvents() {
    bool mapping = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            mapping = mapping || (map->override_redirect && coversScreen(map->window));
        } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
            // Cheap to look again, and the window that held the grab may be the one gone.
            mapping = mapping || grabbed_;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(connection_) != 0) {
        notifier_.reset();  // the display went away; the program ends with it
        return;
    }
    if (mapping) {
        probesLeft_ = static_cast<int>(kProbeDelaysMs.size());
        again_.stop();
        probeSoon();
    }
}

bool KeyboardGrabWatch::coversScreen(unsigned window) {
    // Lockers cover the whole screen; menus, tooltips and notifications do not, and are
    // left alone, so that the probe's brief grab never comes while the user types in them.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    const bool covers =
        geometry != nullptr && geometry->width >= rootWidth_ && geometry->height >= rootHeight_;
    std::free(geometry);
    return covers;
}

void KeyboardGrabWatch::probeSoon() {
    if (probesLeft_ == 0) {
        return;
    }
    const std::size_t next = kProbeDelaysMs.size() - static_cast<std::size_t>(probesLeft_);
    --probesLeft_;
    again_.start(kProbeDelaysMs[next]);
}

void KeyboardGrabWatch::probe(bool tell) {
    if (connection_ == nullptr) {
        return;
    }
    bool grabbed = false;
    if (!wanted_ || wanted_()) {
        grabbed = anotherClientHoldsTheKeyboard();
    }
    if (grabbed != grabbed_) {
        grabbed_ = grabbed;
        if (tell && changed_) {
            changed_();
        }
    }
}

bool KeyboardGrabWatch::anotherClientHoldsTheKeyboard() {
    xcb_grab_keyboard_reply_t* reply =
        xcb_grab_keyboard_reply(connection_,
                                xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    bool grabbed = false;
    if (reply != nullptr) {
        if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
            xcb_flush(connection_);
        } else {
            grabbed = reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED ||
                      reply->status == XCB_GRAB_STATUS_FROZEN;
        }
        std::free(reply);
    }
    return grabbed;
}

}  // namespace sorvane

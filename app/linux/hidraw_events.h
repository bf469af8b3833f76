// SPDX-License-Identifier: MIT
// Notifications of hidraw nodes that arrive or go, on the Qt event loop.
#pragma once

#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

struct udev;
struct udev_monitor;

namespace sorvane {

// Listens to udev's events where its daemon runs: udev announces a node only after its rules
// ran, so the node already carries this user's permission when the search opens it. Where no
// udev daemon runs (a container, a minimal system), nobody sends udev's events, and the
// kernel's are listened to instead; a kernel event can come before the node is ready to
// open, so its notification is repeated a few times shortly after. Without either (no
// netlink), there are no notifications and the search's timer alone finds the switch.
//
// Made and used on the UI thread. Nothing wakes the loop but an event for a hidraw node.
class HidrawEvents {
public:
    enum class Source {
        Udev,    // the udev daemon's events
        Kernel,  // the kernel's own events
        None,    // no events: `reason()` says why
    };

    // `onChange` is called on the UI thread for each batch of hidraw nodes that arrived or
    // went (and again shortly after, for the kernel's events).
    explicit HidrawEvents(std::function<void()> onChange);
    // The same with the source chosen by the caller (tests and measurements).
    HidrawEvents(std::function<void()> onChange, Source source);
    ~HidrawEvents();
    HidrawEvents(const HidrawEvents&) = delete;
    HidrawEvents& operator=(const HidrawEvents&) = delete;

    // udev's when its daemon runs, else the kernel's.
    static Source preferredSource();

    Source source() const { return source_; }
    const std::string& reason() const { return reason_; }

private:
    void open(Source source);
    void readEvents();
    void notifyAgainLater();

    std::function<void()> onChange_;
    Source source_ = Source::None;
    std::string reason_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer again_;  // the kernel's events: the repeated notifications
    int againLeft_ = 0;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "app/linux/hidraw_events.h"

#include <libudev.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace sorvane {

namespace {

// After a kernel event, the node may not yet be ready to open: the kernel announces it before
// it marks it usable, and a udev daemon may still be setting its permission. The notification
// is repeated this long after the last event, and no more.
constexpr std::array<int, 3> kRepeatDelaysMs = {20, 100, 400};

}  // namespace

HidrawEvents::HidrawEvents(std::function<void()> onChange)
    : HidrawEvents(std::move(onChange), preferredSource()) {}

HidrawEvents::HidrawEvents(std::function<void()> onChange, Source source)
    : onChange_(std::move(onChange)) {
    again_.setSingleShot(true);
    QObject::connect(&again_, &QTimer::timeout, &again_, [this] {
        notifyAgainLater();
        if (onChange_) {
            onChange_();
        }
    });
    open(source);
}

HidrawEvents::~HidrawEvents() {
    notifier_.reset();
    if (monitor_) {
        udev_monitor_unref(monitor_);
    }
    if (udev_) {
        udev_unref(udev_);
    }
}

HidrawEvents::Source HidrawEvents::preferredSource() {
    udev* context = udev_new();
    if (!context) {
        return Source::Kernel;
    }
    udev_queue* queue = udev_queue_new(context);
    // The daemon's control socket is there while it runs.
    const bool daemonRuns = queue && udev_queue_get_udev_is_active(queue) != 0;
    if (queue) {
        udev_queue_unref(queue);
    }
    udev_unref(context);
    return daemonRuns ? Source::Udev : Source::Kernel;
}

void HidrawEvents::open(Source source) {
    if (source == Source::None) {
        reason_ = "turned off";
        return;
    }
    udev_ = udev_new();
    if (!udev_) {
        reason_ = std::string("no udev context: ") + std::generic_category().message(errno);
        return;
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, source == Source::Udev ? "udev" : "kernel");
    if (!monitor_) {
        reason_ = std::string("no netlink socket for device events: ") +
                  std::generic_category().message(errno);
        return;
    }
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        reason_ = std::string("device events cannot be received: ") +
                  std::generic_category().message(errno);
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
        return;
    }
    const int fd = udev_monitor_get_fd(monitor_);
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readEvents(); });
    source_ = source;
}

void HidrawEvents::readEvents() {
    // Everything that is waiting is read at once, and gives one notification.
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
            changed = true;
        }
        udev_device_unref(device);
    }
    if (!changed) {
        return;
    }
    if (source_ == Source::Kernel) {
        againLeft_ = static_cast<int>(kRepeatDelaysMs.size());
        again_.stop();
        notifyAgainLater();
    }
    if (onChange_) {
        onChange_();
    }
}

void HidrawEvents::notifyAgainLater() {
    if (againLeft_ == 0) {
        return;
    }
    const std::size_t next = kRepeatDelaysMs.size() - static_cast<std::size_t>(againLeft_);
    const int previous = next == 0 ? 0 : kRepeatDelaysMs[next - 1];
    --againLeft_;
    again_.start(kRepeatDelaysMs[next] - previous);
}

}  // namespace sorvane

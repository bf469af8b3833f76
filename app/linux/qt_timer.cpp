// SPDX-License-Identifier: MIT
#include "app/linux/qt_timer.h"

#include <utility>

namespace sorvane {

QtTimer::QtTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (soon_) {
            // Back to the regular interval, counted from this tick.
            soon_ = false;
            apply();
        }
        if (onTick_) {
            onTick_();
        }
    });
}

void QtTimer::setOnTick(std::function<void()> onTick) {
    onTick_ = std::move(onTick);
}

void QtTimer::setIntervalMs(int ms) {
    if (ms == intervalMs_) {
        return;
    }
    intervalMs_ = ms;
    apply();
}

void QtTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    apply();
}

bool QtTimer::enabled() const {
    return enabled_;
}

void QtTimer::tickSoon() {
    if (!enabled_ || intervalMs_ <= 0 || soon_) {
        return;
    }
    soon_ = true;
    // A zero interval fires once the events already waiting have been handled.
    timer_.start(0);
}

void QtTimer::apply() {
    soon_ = false;
    if (enabled_ && intervalMs_ > 0) {
        timer_.start(intervalMs_);  // restarts the count when already running
    } else {
        timer_.stop();
    }
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "app/linux/qt_timer.h"

#include <utility>

namespace sorvane {

QtTimer::QtTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        tickArrived();
        if (onTick_) {
            onTick_();
        }
    });
}

void QtTimer::setOnTick(std::function<void()> onTick) {
    onTick_ = std::move(onTick);
}

void QtTimer::runEvery(int ms) {
    timer_.start(ms);  // restarts the count when already running
}

void QtTimer::stop() {
    timer_.stop();
}

bool QtTimer::fireSoon() {
    // A zero interval fires once the events already waiting have been handled.
    timer_.start(0);
    return true;
}

}  // namespace sorvane

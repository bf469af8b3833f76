// SPDX-License-Identifier: MIT
// The search timer: a repeating QTimer behind the core's timer interface.
#pragma once

#include <QTimer>

#include <functional>

#include "base/platform_services.h"

namespace sorvane {

// Lives on the UI thread and calls its tick function there. Like the timer the form was written
// for, it ticks only while enabled with an interval above zero, and setting a value it already
// has changes nothing (an enabled timer is not restarted by being enabled again).
class QtTimer : public ITimer {
public:
    explicit QtTimer(std::function<void()> onTick = {});
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    // The form is made after its timer, so the tick function may be given later.
    void setOnTick(std::function<void()> onTick);

    void setIntervalMs(int ms) override;
    void setEnabled(bool enabled) override;
    bool enabled() const override;
    void tickSoon() override;

private:
    void apply();

    QTimer timer_;
    std::function<void()> onTick_;
    int intervalMs_ = 0;
    bool enabled_ = false;
    bool soon_ = false;  // the timer runs with a zero interval for one tick
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// What every toolkit's search timer keeps and decides alike: its interval, whether it is
// enabled, and the one early tick that tickSoon() asks for. The toolkit's timer itself is the
// subclass's: it is told when to run at an interval, when to stop and when to fire at once.
#pragma once

#include "base/platform_services.h"

namespace sorvane {

// Like the timer the form was written for, it ticks only while enabled with an interval above
// zero, and setting a value it already has changes nothing (an enabled timer is not restarted
// by being enabled again).
class TimerState : public ITimer {
public:
    void setIntervalMs(int ms) final {
        if (ms == intervalMs_) {
            return;
        }
        intervalMs_ = ms;
        apply();
    }

    void setEnabled(bool enabled) final {
        if (enabled == enabled_) {
            return;
        }
        enabled_ = enabled;
        apply();
    }

    bool enabled() const final { return enabled_; }

    void tickSoon() final {
        if (!ticking() || soon_) {
            return;
        }
        soon_ = fireSoon();
    }

protected:
    TimerState() = default;
    ~TimerState() override = default;
    TimerState(const TimerState&) = delete;
    TimerState& operator=(const TimerState&) = delete;

    // Called as each tick arrives, before it is passed on: after the early tick the timer goes
    // back to its regular interval, counted from this tick.
    void tickArrived() {
        if (soon_) {
            apply();
        }
    }

private:
    // The toolkit's timer: (re)start the count at this interval, stop it, or have it fire as
    // soon as the UI thread is free (true when it will).
    virtual void runEvery(int ms) = 0;
    virtual void stop() = 0;
    virtual bool fireSoon() = 0;

    bool ticking() const { return enabled_ && intervalMs_ > 0; }

    void apply() {
        soon_ = false;
        if (ticking()) {
            runEvery(intervalMs_);
        } else {
            stop();
        }
    }

    int intervalMs_ = 0;
    bool enabled_ = false;
    bool soon_ = false;  // the toolkit's timer is set to fire at once, for one tick
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The search timer: a repeating QTimer behind the core's timer interface.
#pragma once

#include <QTimer>

#include <functional>

#include "base/timer_state.h"

namespace sorvane {

// Lives on the UI thread and calls its tick function there.
class QtTimer final : public TimerState {
public:
    explicit QtTimer(std::function<void()> onTick = {});

    // The form is made after its timer, so the tick function may be given later.
    void setOnTick(std::function<void()> onTick);

private:
    void runEvery(int ms) override;
    void stop() override;
    bool fireSoon() override;

    QTimer timer_;
    std::function<void()> onTick_;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Every platform service of the form as a fake, but the HID layer, which each test brings:
// a FakeHid, the real hidraw layer over a fixture tree, or Windows' over the lab's switch.
#pragma once

#include <string>
#include <utility>

#include "fakes/fake_services.h"
#include "fakes/fake_view.h"
#include "form/main.h"

namespace sorvane::test {

struct FakePlatform {
    // The services of a form over `hid` that keeps its hotkey settings in `settingsPath`. The
    // waits are real unless the test brings a sleeper: the tests over a real device keep the
    // design's timing, the core's bring a FakeSleeper.
    FormServices formServices(IHidAccess& hid, std::string settingsPath,
                              ISleeper& sleeper = realSleeper()) {
        return FormServices{view,    timer,  handover, messageBox, hid,
                            hotkeys, keys,   locks,    notices,    std::move(settingsPath),
                            nullptr, sleeper};
    }

    FakeView view;
    FakeTimer timer;
    FakeUiHandover handover;
    FakeMessageBox messageBox;
    FakeHotkeys hotkeys;
    FakeKeys keys;
    FakeLocks locks;
    FakeNotices notices;
};

}  // namespace sorvane::test

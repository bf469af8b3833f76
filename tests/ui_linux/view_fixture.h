// SPDX-License-Identifier: MIT
// The real Qt view with the real form behind it, the platform services faked: what the user
// does to the widgets goes through the form to the fake device, hotkeys and message box.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <string>

#include "fakes/fake_hid.h"
#include "fakes/fake_services.h"
#include "form/form_fixture.h"  // TempFolder
#include "form/main.h"
#include "ui/linux/main_window.h"
#include "ui/linux/qt_view.h"

namespace sorvane::test {

class ViewTest : public ::testing::Test {
protected:
    ViewTest()
        : form(FormServices{view, timer, handover, messageBox, hid, hotkeys, keys, locks, notices,
                            (folder.path() / "sorvane.INI").string()}) {
        view.attachEvents(form);
    }

    // Start-up as the program runs it: search started, hotkeys registered, tray off line.
    void startUp() { form.FormCreate(); }

    // Start-up, then a search tick that finds and opens the switch (and sends the echo
    // request). The recorded writes are cleared, so only what follows is seen.
    void startUpWithSwitch() {
        hid.interfaces = {{kSwitchKeyboardPath}, {kSwitchCollection1Path}, {kSwitchPath}};
        form.FormCreate();
        form.FingHIDTimerTimer();
        ASSERT_EQ(form.DeviceReady, kDeviceReadyValue);
        hid.writes.clear();
    }

    template <typename Widget = QWidget>
    Widget* widget(const char* name) {
        auto* found = view.window().findChild<Widget*>(QString::fromLatin1(name));
        if (!found) {
            ADD_FAILURE() << "no widget " << name;
        }
        return found;
    }

    TempFolder folder;
    FakeTimer timer;
    FakeUiHandover handover;
    FakeMessageBox messageBox;
    FakeHid hid;
    FakeHotkeys hotkeys;
    FakeKeys keys;
    FakeLocks locks;
    FakeNotices notices;
    QtView view;
    TUSBHIDForm form;
};

}  // namespace sorvane::test

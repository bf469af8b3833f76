// SPDX-License-Identifier: MIT
// The form as the program runs it, inside the USB lab's guest: the real hidraw layer, Qt's
// timer, hand-over and event loop, and (when asked) the hidraw notifications; the services
// that need a desktop are fakes. Made on the thread that runs the loop.
#pragma once

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/linux/hidraw_events.h"
#include "app/linux/qt_timer.h"
#include "app/linux/qt_ui_handover.h"
#include "device/linux/hidraw_access.h"
#include "fakes/fake_services.h"
#include "fakes/fake_view.h"
#include "form/main.h"
#include "tests/support/qt_spin.h"

namespace sorvane::test {

// The echo's answer as the reader logs it.
inline const std::string kEchoAnswerLog = "\tread  :\t 0x03 0x00 0x00 0x00 0x00 ";

class LabForm {
public:
    explicit LabForm(bool withEvents) {
        form_ = std::make_unique<TUSBHIDForm>(FormServices{view, timer, handover, messageBox, hid,
                                                           hotkeys, keys, locks, notices,
                                                           "/tmp/sorvane-lab.INI"});
        timer.setOnTick([this] {
            ++ticks;
            if (beforeTick) {
                beforeTick();
            }
            form_->FingHIDTimerTimer();
            if (afterTick) {
                afterTick();
            }
        });
        if (withEvents) {
            events = std::make_unique<HidrawEvents>([this] {
                if (onNotification) {
                    onNotification();
                }
                form_->WMDeviceChange();
            });
        }
        form_->FormCreate();
    }
    ~LabForm() {
        events.reset();
        handover.shutDown();
        form_.reset();
    }

    TUSBHIDForm& form() { return *form_; }

    bool logHas(const std::string& entry) const {
        return std::find(view.log.begin(), view.log.end(), entry) != view.log.end();
    }

    // Runs a lab command (lab-plug, lab-unplug) beside the event loop, which keeps running.
    static bool runBeside(const char* command) {
        int status = -1;
        std::atomic<bool> finished{false};
        std::thread runner([&] {
            status = std::system(command);
            finished = true;
        });
        while (!finished) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        runner.join();
        return status == 0;
    }

    FakeView view;
    QtTimer timer;
    QtUiHandover handover;
    FakeMessageBox messageBox;
    HidrawAccess hid{"/sys", "/dev"};
    FakeHotkeys hotkeys;
    FakeKeys keys;
    FakeLocks locks;
    FakeNotices notices;
    std::unique_ptr<HidrawEvents> events;
    int ticks = 0;  // the timer's ticks, brought forward or not
    std::function<void()> beforeTick;
    std::function<void()> afterTick;
    std::function<void()> onNotification;

private:
    std::unique_ptr<TUSBHIDForm> form_;
};

}  // namespace sorvane::test

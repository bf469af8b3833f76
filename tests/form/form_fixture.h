// SPDX-License-Identifier: MIT
// The form over fakes of every platform service, as the tests of its logic use it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "device/read_hid_thread.h"
#include "fakes/fake_hid.h"
#include "fakes/fake_platform.h"
#include "fakes/temp_folder.h"
#include "form/main.h"

namespace sorvane::test {

class FormTest : public ::testing::Test, protected FakePlatform {
protected:
    FormTest() : settingsPath((folder.path() / "sorvane.INI").string()) {}

    TUSBHIDForm& form() {
        if (!form_) {
            form_ = std::make_unique<TUSBHIDForm>(formServices(hid, settingsPath, sleeper));
        }
        return *form_;
    }

    // The switch among the interfaces, after its keyboard interface and its first collection.
    void plugSwitch() {
        hid.interfaces = {{kSwitchKeyboardPath}, {kSwitchCollection1Path}, {kSwitchPath}};
    }

    // Start-up, then a scan that opens the switch.
    void connect() {
        plugSwitch();
        form().FormCreate();
        form().FingHIDTimerTimer();
        ASSERT_EQ(form().LinkState.load(), kLinkOpen);
    }

    // The settings file's bytes, as the tests plant and read them.
    void writeSettings(const std::string& content) {
        std::ofstream(settingsPath, std::ios::binary) << content;
    }
    std::string readSettings() {
        std::ifstream in(settingsPath, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // Destroys the form the way the program ends: the UI hand-over is shut down first.
    void destroyForm() { form_.reset(); }

    TempFolder folder;
    std::string settingsPath;
    FakeSleeper sleeper;  // the design's waits, noted and not waited out
    FakeHid hid;

private:
    std::unique_ptr<TUSBHIDForm> form_;
};

}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// The entry points' rule for the form's lifetime, with the order of the objects of an entry
// point: services, the form's holder, its FormEnd, then the form.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form_end.h"
#include "fakes/fake_hid.h"
#include "fakes/fake_platform.h"

namespace sorvane::test {
namespace {

// Hotkey services that note when the form last calls them, and when they end.
class NotingHotkeys : public FakeHotkeys {
public:
    explicit NotingHotkeys(std::vector<std::string>& events) : events_(events) {}
    ~NotingHotkeys() override { events_.push_back("hotkeys end"); }
    void onNoteChange(std::function<void()> /*changed*/) override {
        events_.push_back("form calls hotkeys");
    }

private:
    std::vector<std::string>& events_;
};

TEST(FormEndTest, TheFormEndsBeforeItsServicesAlsoWhenAnErrorEscapes) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "an error escapes" : "a normal end");
        std::vector<std::string> events;
        try {
            FakePlatform platform;
            FakeHid hid;
            NotingHotkeys hotkeys(events);
            std::unique_ptr<TUSBHIDForm> form;
            const FormEnd formEnd(form, [&events] { events.push_back("before the end"); });
            FormServices services = platform.formServices(hid, "unused.INI");
            form = std::make_unique<TUSBHIDForm>(
                FormServices{services.view, services.FingHIDTimer, services.handover,
                             services.messageBox, services.hid, hotkeys, services.keys,
                             services.locks, services.notices, services.settingsPath});
            events.clear();
            if (fails) {
                throw std::runtime_error("failed between the form's creation and its end");
            }
        } catch (const std::runtime_error&) {
            // Thrown on purpose: what counts is the order of the ends, checked below.
        }
        EXPECT_EQ(events, (std::vector<std::string>{"before the end", "form calls hotkeys",
                                                    "hotkeys end"}));
    }
}

}  // namespace
}  // namespace sorvane::test

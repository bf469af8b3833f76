// SPDX-License-Identifier: MIT
// In the USB lab's guest (no udev daemon: the kernel's events): plugging the switch in brings
// the search forward, and that search is the same as a tick's.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <regex>
#include <string>
#include <vector>

#include "lab_form.h"

namespace sorvane::test {
namespace {

using Log = std::vector<std::string>;

// The search's own lines, up to the echo request, with the node numbers left out: the
// kernel may number the nodes differently after a replug.
Log searchLines(const Log& log) {
    Log lines;
    const std::regex node("hidraw[0-9]+");
    for (const std::string& entry : log) {
        if (entry.rfind("\twrite", 0) == 0) {
            break;
        }
        lines.push_back(std::regex_replace(entry, node, "hidrawN"));
    }
    return lines;
}

TEST(ArrivalLabTest, PluggingInRunsTheSearchAtOnceWithATicksLog) {
    ASSERT_TRUE(LabForm::runBeside("lab-unplug"));  // the lab boots with the switch plugged
    LabForm lab(true);
    ASSERT_EQ(lab.events->source(), HidrawEvents::Source::Kernel) << lab.events->reason();
    // No regular tick can come during this test: whatever finds the switch is the event.
    lab.timer.setIntervalMs(60 * 60 * 1000);
    ASSERT_TRUE(lab.timer.enabled());
    ASSERT_EQ(lab.form().LinkState.load(), kLinkSearching);

    ASSERT_TRUE(LabForm::runBeside("lab-plug"));
    ASSERT_TRUE(spinUntil([&] { return lab.logHas(kEchoAnswerLog); }))
        << "the switch was not found after its arrival";
    EXPECT_EQ(lab.form().LinkState.load(), kLinkOpen);
    EXPECT_FALSE(lab.timer.enabled());
    EXPECT_GE(lab.ticks, 1);
    const Log byEvent = searchLines(lab.view.log);
    ASSERT_TRUE(lab.logHas("USB HID On Line."));

    // Removal goes through the reader as before, and restarts the search.
    ASSERT_TRUE(LabForm::runBeside("lab-unplug"));
    ASSERT_TRUE(spinUntil([&] { return lab.form().LinkState.load() == kLinkSearching; }));
    EXPECT_TRUE(lab.timer.enabled());

    // The same arrival found by a tick, without events.
    lab.events.reset();
    ASSERT_TRUE(LabForm::runBeside("lab-plug"));
    lab.form().FingHIDTimerTimer();
    ASSERT_TRUE(spinUntil([&] { return lab.logHas(kEchoAnswerLog); }));
    EXPECT_EQ(byEvent, searchLines(lab.view.log));
}

}  // namespace
}  // namespace sorvane::test

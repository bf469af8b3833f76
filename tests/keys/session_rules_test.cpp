// SPDX-License-Identifier: MIT
// Who switches in each state of the seat, and the one message a session's Sorvane may send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/session_rules.h"

namespace sorvane {
namespace {

SessionReport holding(bool kvm, bool audio, bool all) {
    SessionReport report;
    report.digits = {4, 5, 6};
    report.held = {kvm, audio, all};
    return report;
}

// 'S' where the service sends the hotkey, '-' where the session's Sorvane does.
std::string sends(const SessionRules& rules) {
    std::string text;
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        text += rules.serviceSends(i) ? 'S' : '-';
    }
    return text;
}

TEST(SessionRulesTest, TheServiceSwitchesWhereNoSessionProgramCan) {
    struct Case {
        const char* what;
        std::optional<SeatSession> seat;
        bool reported;
        const char* sends;
    };
    const Case cases[] = {
        {"no login manager", std::nullopt, false, "SSS"},
        {"no active session", SeatSession{}, false, "SSS"},
        {"login screen", SeatSession{"c1", 110, "greeter", true, false}, false, "SSS"},
        {"lock screen session", SeatSession{"c3", 110, "lock-screen", true, false}, false, "SSS"},
        {"locked user session", SeatSession{"2", 1000, "user", true, true}, true, "SSS"},
        {"inactive user session", SeatSession{"2", 1000, "user", false, false}, true, "SSS"},
        {"user session without Sorvane", SeatSession{"2", 1000, "user", true, false}, false, "SSS"},
        {"user session whose Sorvane holds two", SeatSession{"2", 1000, "user", true, false}, true,
         "--S"},
    };
    for (const Case& c : cases) {
        SessionRules rules;
        rules.setSeat(c.seat);
        if (c.reported) {
            rules.setReport("2", holding(true, true, false));
        }
        EXPECT_EQ(sends(rules), c.sends) << c.what;
    }
}

TEST(SessionRulesTest, TheDigitsAreTheSessionsOnceItHasSaidThem) {
    SessionRules rules;
    const HotkeyDigits machine{7, 8, 9};
    rules.setSeat(SeatSession{"2", 1000, "user", true, true});
    EXPECT_EQ(rules.digits(machine), machine);
    SessionReport report = holding(true, true, true);
    report.digits[2] = std::nullopt;  // a key that is no digit
    rules.setReport("2", report);
    EXPECT_EQ(rules.digits(machine), (HotkeyDigits{4, 5, -1}));
    rules.setSeat(SeatSession{"c1", 110, "greeter", true, false});
    EXPECT_EQ(rules.digits(machine), machine);
    rules.setSeat(SeatSession{"2", 1000, "user", true, false});
    EXPECT_EQ(sends(rules), "---");
    rules.forgetReport("2");
    EXPECT_EQ(sends(rules), "SSS");
}

TEST(SessionReportTest, OnlyTheOneLineIsUnderstood) {
    const auto report = parseSessionReport("hotkeys c2 12- 101\n");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->first, "c2");
    EXPECT_EQ(report->second.digits[0], 1);
    EXPECT_EQ(report->second.digits[1], 2);
    EXPECT_FALSE(report->second.digits[2]);
    EXPECT_EQ(report->second.held, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(sessionReportMessage(report->first, report->second), "hotkeys c2 12- 101\n");

    for (const std::string& bad : std::vector<std::string>{
             "hotkeys c2 123 101", "hotkeys c2 123 101\n\n", "hotkeys c2 123 101\nx",
             "hotkeys  123 101\n", "hotkeys c2 1234 101\n", "hotkeys c2 12 101\n",
             "hotkeys c2 1a3 101\n", "hotkeys c2 123 102\n", "hotkeys c/2 123 101\n",
             "hotkeys c2 123 1011\n", "HOTKEYS c2 123 101\n", "", "\n",
             std::string("hotkeys c2 1\0003 101\n", 19),
             "hotkeys " + std::string(60, 'c') + " 123 101\n"}) {
        EXPECT_FALSE(parseSessionReport(bad)) << bad;
    }
}

}  // namespace
}  // namespace sorvane

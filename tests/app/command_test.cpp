// SPDX-License-Identifier: MIT
// The command line and the one-shot switch command over the fake HID layer.
#include <gtest/gtest.h>

#include <sstream>

#include "app/run_command.h"
#include "fakes/fake_hid.h"

namespace sorvane::test {
namespace {

using namespace std::chrono_literals;

// Checks the command line in two stages: parseCommandLine() alone, by tables of arguments and
// expected results, then runCommand() over a fake HID layer. The second stage goes through the
// SwitchCommandTest fixture, whose run() parses, executes and captures both output streams. Its
// tests compare exit codes, exact messages, the bytes written and the handles left open. Messages
// are compared in full, so a change of wording in the program must be made here too.
TEST(CommandLineTest, ReadsEachForm) {
    struct Case {
        std::vector<std::string> arguments;
        CommandKind kind;
        std::uint8_t target;
        // Whether --now was given; the table has it both after the target and before it.
        bool now;
    };
    const Case cases[] = {
        {{}, CommandKind::RunTray, 0, false},
        {{"switch", "kvm"}, CommandKind::Switch, 0x02, false},
        {{"switch", "audio"}, CommandKind::Switch, 0x01, false},
        {{"switch", "all"}, CommandKind::Switch, 0x04, false},
        {{"switch", "pc3"}, CommandKind::Switch, 0x30, false},
        {{"switch", "pc4", "--now"}, CommandKind::Switch, 0x40, true},
        {{"switch", "all", "--now"}, CommandKind::Switch, 0x04, true},
        {{"switch", "--now", "kvm"}, CommandKind::Switch, 0x02, true},
        {{"--help"}, CommandKind::Help, 0, false},
        {{"-h"}, CommandKind::Help, 0, false},
        {{"switch", "--help"}, CommandKind::Help, 0, false},
        {{"--version"}, CommandKind::Version, 0, false},
        // the restart command of a session that a desktop restores
        {{"-session", "10d2c3a4b5_1765000000_123456"}, CommandKind::RunTray, 0, false},
        {{"--session", "10d2c3a4b5"}, CommandKind::RunTray, 0, false},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        // The trace names the failing row, since the checks below are the same for each.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.target, c.target);
        EXPECT_EQ(line.now, c.now);
    }
}

TEST(CommandLineTest, WrongArgumentsSayWhat) {
    // A typed backslash is itself shown as \x5c, so an argument that spells out an escape cannot
    // be mistaken for a byte that was escaped. The split literal keeps "31" out of the \x9b before
    // it, as a hex escape takes in every hex digit that follows.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"switch"}, "switch needs what to switch: kvm, audio, all, pc3 or pc4."},
        {{"switch", "KVM"}, "switch: unknown argument \"KVM\"; use kvm, audio, all, pc3 or pc4."},
        {{"switch", "pc5"}, "switch: unknown argument \"pc5\"; use kvm, audio, all, pc3 or pc4."},
        {{"switch", "kvm", "pc4"}, "switch takes one of kvm, audio, all, pc3 or pc4, not two."},
        // What a terminal would act on is shown, not sent: escape sequences, C1 controls,
        // bytes that are not UTF-8; accented text stays as it is.
        {{"switch", "\x1b]0;owned\x07\x1b[2J"},
         "switch: unknown argument \"\\x1b]0;owned\\x07\\x1b[2J\"; use kvm, audio, all, pc3 or "
         "pc4."},
        {{"a\xc2\x9b"
          "31m\x9b\xff\\n\t"},
         "unknown argument \"a\\xc2\\x9b31m\\x9b\\xff\\x5cn\\x09\"."},
        {{"caf\xc3\xa9"}, "unknown argument \"caf\xc3\xa9\"."},
        {{"--now"}, "unknown argument \"--now\"."},
        {{"--version", "x"}, "unknown argument \"--version\"."},
        {{"kvm"}, "unknown argument \"kvm\"."},
        {{"-session"}, "unknown argument \"-session\"."},
        {{"-session", "a", "b"}, "unknown argument \"-session\"."},
    };
    for (const auto& [arguments, error] : cases) {
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.kind, CommandKind::UsageError) << error;
        // The parser's text has no "sorvane: " in front; that shows up only in what runCommand()
        // prints.
        EXPECT_EQ(line.error, error);
    }
}

// Differs from kSwitchPath, so a message that showed the device path instead of the user's node
// would fail the comparison.
const std::string kSwitchPathForUser = "/dev/the-switch";

class HidWithOpenError : public FakeHid {
public:
    // Another path gives "?", which would show in the message if the wrong interface were asked
    // about.
    std::string nodeForUser(const std::string& devicePath) override {
        return devicePath == kSwitchPath ? kSwitchPathForUser : "?";
    }
};

class SwitchCommandTest : public ::testing::Test {
protected:
    SwitchCommandTest() {
        // The control channel comes last, so code that simply took the first interface would open
        // the wrong one.
        hid.interfaces = {{kSwitchKeyboardPath}, {kSwitchCollection1Path}, {kSwitchPath}};
    }
    // Only the two streams are emptied between runs; hid keeps its writes and opened paths, so a
    // test that runs several commands clears or counts them itself.
    int run(const std::vector<std::string>& arguments) {
        out.str("");
        err.str("");
        return runCommand(parseCommandLine(arguments), hid, out, err, "9.8.7");
    }

    HidWithOpenError hid;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(SwitchCommandTest, EachTargetWritesItsOneReportToTheSwitchAndClosesIt) {
    const std::pair<const char*, Bytes> cases[] = {
        {"kvm", {0x03, 0x5C, 0x02, 0x00, 0x00}}, {"audio", {0x03, 0x5C, 0x01, 0x00, 0x00}},
        {"all", {0x03, 0x5C, 0x04, 0x00, 0x00}}, {"pc3", {0x03, 0x5C, 0x30, 0x00, 0x00}},
        {"pc4", {0x03, 0x5C, 0x40, 0x00, 0x00}},
    };
    // The third byte of each report is the target code from the parser: "kvm" parses to 0x02 and
    // is sent as 03 5C 02 00 00.
    for (const auto& [target, report] : cases) {
        hid.writes.clear();
        EXPECT_EQ(run({"switch", target, "--now"}), 0) << target;
        // Comparing the whole list also catches a second report, not just a wrong one.
        EXPECT_EQ(hid.writes, std::vector<Bytes>{report}) << target;
        EXPECT_EQ(hid.openHandleCount(), 0) << target;
        EXPECT_EQ(err.str(), "");
    }
    // openedPaths was not cleared in the loop, so five runs must leave five entries, one open for
    // each command.
    EXPECT_EQ(hid.openedPaths, std::vector<std::string>(5, kSwitchPath));
}

// Runs without --now, so this test really takes half a second.
TEST_F(SwitchCommandTest, WaitsHalfASecondBeforeItWrites) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run({"switch", "kvm"}), 0);
    // Only the lower bound is checked; a slow machine may take longer without failing the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(hid.writes.size(), 1U);
}

TEST_F(SwitchCommandTest, MatchesOnlyTheExactControlChannel) {
    // The other interface and collection of the switch, and a path that differs only in case.
    hid.interfaces = {{kSwitchKeyboardPath},
                      {kSwitchCollection1Path},
                      {"\\\\?\\HID#VID_2101&PID_1407&MI_01&COL02#hidraw1&0002#{x}"}};
    // Exit code 1 stands for a command that was understood but could not be carried out; wrong
    // usage gives 2.
    EXPECT_EQ(run({"switch", "kvm", "--now"}), 1);
    EXPECT_EQ(err.str(), "sorvane: the switch is not plugged in (or not powered).\n");
    // A near match must not even be opened, let alone written to.
    EXPECT_TRUE(hid.openedPaths.empty());
}

TEST_F(SwitchCommandTest, EachFailureHasItsOwnMessage) {
    struct Case {
        const char* name;
        std::function<void(HidWithOpenError&)> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"no HID set", [](HidWithOpenError& h) { h.setFails = true; },
         "sorvane: the switch is not plugged in (or not powered).\n"},
        {"no interfaces", [](HidWithOpenError& h) { h.interfaces.clear(); },
         "sorvane: the switch is not plugged in (or not powered).\n"},
        {"not permitted",
         [](HidWithOpenError& h) {
             // Both fields are needed: allOpensFail makes the open fail, and openFailure gives the
             // reason that selects the message. The "open fails" case sets only the first and gets
             // the general text.
             h.allOpensFail = true;
             h.openFailure = HidOpenError::NotPermitted;
         },
         "sorvane: the switch is at " + kSwitchPathForUser +
             ", but this user may not open it. See \"Permissions\" in the README: install "
             "Sorvane's udev rule, then unplug the switch and plug it in again.\n"},
        {"open fails", [](HidWithOpenError& h) { h.allOpensFail = true; },
         "sorvane: the switch is plugged in, but it could not be opened.\n"},
        {"write fails", [](HidWithOpenError& h) { h.unplug(); },
         "sorvane: the switch did not take the command.\n"},
    };
    for (const Case& c : cases) {
        // A new fake for each case, so that a failure set by one does not carry over into the
        // next.
        HidWithOpenError fresh;
        fresh.interfaces = hid.interfaces;
        c.arrange(fresh);
        std::ostringstream o;
        std::ostringstream e;
        // --now keeps the half-second wait out of each case.
        EXPECT_EQ(runCommand(parseCommandLine({"switch", "all", "--now"}), fresh, o, e, "1"), 1)
            << c.name;
        EXPECT_EQ(e.str(), c.message) << c.name;
        EXPECT_EQ(o.str(), "") << c.name;
        // Matters most for "write fails", where the switch was opened before the command went
        // wrong.
        EXPECT_EQ(fresh.openHandleCount(), 0) << c.name;
    }
}

TEST_F(SwitchCommandTest, HelpVersionAndUsage) {
    EXPECT_EQ(run({"--help"}), 0);
    // Help that was asked for goes to the standard output with exit code 0; after a usage error
    // the same text follows the message on the error stream.
    EXPECT_EQ(out.str(), usageText());
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(run({"--version"}), 0);
    // The version is the one run() passes in, not one built into the command.
    EXPECT_EQ(out.str(), "sorvane 9.8.7\n");
    EXPECT_EQ(run({"switch", "pc5"}), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "sorvane: switch: unknown argument \"pc5\"; use kvm, audio, all, pc3 or "
              "pc4.\n" +
                  usageText());
    // Covers all three runs above: none of them may touch the switch.
    EXPECT_TRUE(hid.openedPaths.empty());
}

}  // namespace
}  // namespace sorvane::test

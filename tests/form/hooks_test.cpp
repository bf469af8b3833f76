// SPDX-License-Identifier: MIT
// The user's hooks as the form runs them: which event runs which hook with what, once per
// change of the link, never while a run of the same hook goes on, and never from a file that
// someone else could change. The launcher is a fake: starting processes is the platform's.

#include "form_fixture.h"
#include "hotkeys/hotkey_bindings.h"

namespace sorvane::test {
namespace {

// Drives a real form over fakes and checks which hook commands it starts, by comparing lines of
// text. The launcher turns each start into one line holding the hook, its command and its
// variables, and hands back a run that counts as unfinished until the test sets its done flag. The
// fixture builds its form with that launcher, so tests here go through hooked() and write the
// settings file before connecting. Answers from the switch reach the form through the hand-over,
// which the test has to pump. The last two tests call the settings reader and the status text
// directly, with no form.
class FakeHookRun final : public IHookRun {
public:
    bool finished() const override { return done; }
    bool done = false;
};

class FakeHookLauncher final : public IHookLauncher {
public:
    // An empty reason means the settings file may run its commands; a test sets some text to have
    // them refused.
    std::string unsafeReason(const std::string&) override { return unsafe; }
    std::shared_ptr<IHookRun> start(const std::string& name, const std::string& command,
                                    const HookEnvironment& environment) override {
        // One start reads, for example, "OnSwitch [on-switch] SORVANE_EVENT=switch
        // SORVANE_TARGET=kvm SORVANE_SOURCE=button". The variables stay in the order they come in,
        // so the expected lines pin that order too.
        std::string line = name + " [" + command + "]";
        for (const auto& [key, value] : environment) {
            line += " " + key + "=" + value;
        }
        started.push_back(line);
        // Each start replaces last, so a test can finish only the newest run through it; an older
        // run stays unfinished from then on.
        last = std::make_shared<FakeHookRun>();
        return last;
    }

    std::string unsafe;
    std::vector<std::string> started;
    std::shared_ptr<FakeHookRun> last;
};

Bytes inputReport(std::uint8_t id) {
    Bytes report(17, 0);
    report[0] = id;
    return report;
}

class HooksTest : public FormTest {
protected:
    // FormTest's own form() would build a second form, without the launcher, over the same fakes.
    // Its form_ is private, hence the separate one here.
    TUSBHIDForm& hooked() {
        if (!form_) {
            FormServices services = formServices(hid, settingsPath, sleeper);
            services.hookLauncher = &launcher;
            form_ = std::make_unique<TUSBHIDForm>(services);
        }
        return *form_;
    }
    void connectHooked() {
        plugSwitch();
        hooked().FormCreate();
        hooked().FingHIDTimerTimer();
        ASSERT_EQ(hooked().LinkState.load(), kLinkOpen);
        // A read must be waiting before a test pushes input or unplugs the switch. A failed ASSERT
        // here leaves only this helper, not the test that called it.
        ASSERT_TRUE(hid.waitForPendingRead());
    }
    // The switch's answer, as the reader hands it over.
    void answer() {
        // Counted before the push, since the reader may hand the answer over before the next line
        // runs.
        const int before = handover.handedOver();
        hid.pushInput(inputReport(REPORT_ID));
        ASSERT_TRUE(handover.pumpUntil([&] { return handover.handedOver() > before; }));
    }
    void TearDown() override { form_.reset(); }

    static constexpr const char* kAllHooks =
        "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n[Hooks]\nOnSwitch=on-switch\nOnLine=on-line\n"
        "OffLine=off-line\n";

    // Declared before form_, and so destroyed after it: the form keeps a pointer to the launcher.
    FakeHookLauncher launcher;
    std::unique_ptr<TUSBHIDForm> form_;
};

TEST_F(HooksTest, EachWayOfSwitchingRunsOnSwitchWithItsTargetAndSource) {
    writeSettings(kAllHooks);
    connectHooked();
    launcher.started.clear();
    hooked().WMHotKey(HOTKEY_AUDIO);
    // Without this the next switch would start nothing, because all five share the OnSwitch hook
    // and a hook is skipped while its run goes on.
    launcher.last->done = true;
    hooked().Button_KVMClick();
    launcher.last->done = true;
    hooked().Button3Click();
    launcher.last->done = true;
    hooked().Button4Click();
    launcher.last->done = true;
    hooked().TrayIcon1Click();
    const std::string head = "OnSwitch [on-switch] SORVANE_EVENT=switch ";
    EXPECT_EQ(launcher.started, (std::vector<std::string>{
                                    head + "SORVANE_TARGET=audio SORVANE_SOURCE=hotkey",
                                    head + "SORVANE_TARGET=kvm SORVANE_SOURCE=button",
                                    head + "SORVANE_TARGET=pc3 SORVANE_SOURCE=button",
                                    head + "SORVANE_TARGET=pc4 SORVANE_SOURCE=button",
                                    head + "SORVANE_TARGET=all SORVANE_SOURCE=tray",
                                }));
}

TEST_F(HooksTest, NothingWrittenRunsNothing) {
    writeSettings(kAllHooks);
    hooked().FormCreate();
    hooked().WMHotKey(HOTKEY_KVM);  // a hotkey with no switch only logs its report
    hooked().Button_KVMClick();
    connectHooked();
    launcher.started.clear();
    hooked().WMHotKey(0x2000);  // no binding: a report with no target
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(launcher.started.empty()) << launcher.started.front();
}

TEST_F(HooksTest, OnLineAtTheFirstAnswerAndOffLineAtTheLossEachOncePerChange) {
    writeSettings(kAllHooks);
    connectHooked();
    EXPECT_TRUE(launcher.started.empty()) << "a silent link is not on line";
    answer();
    answer();
    hooked().FingHIDTimerTimer();  // the search stays stopped while the link is open
    const std::string device = "SORVANE_DEVICE=" + hid.nodeForUser(kSwitchPath);
    ASSERT_EQ(launcher.started,
              std::vector<std::string>{"OnLine [on-line] SORVANE_EVENT=online " + device});
    launcher.last->done = true;

    hid.unplug();
    // The loss is noticed on the reading side, so the hand-over is pumped until the form is
    // searching again.
    ASSERT_TRUE(handover.pumpUntil([&] { return hooked().LinkState.load() == kLinkSearching; }));
    hooked().FingHIDTimerTimer();
    hooked().FingHIDTimerTimer();
    // One OnLine and one OffLine: the two further scans add nothing. OffLine still names the
    // device that was lost.
    EXPECT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started.back(), "OffLine [off-line] SORVANE_EVENT=offline " + device);
}

TEST_F(HooksTest, WhileARunGoesOnTheSameHookIsSkippedButOthersRun) {
    writeSettings(kAllHooks);
    connectHooked();
    launcher.started.clear();
    hooked().Button_KVMClick();
    hooked().Button_AllClick();  // the first run has not finished
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(hid.writes.size(), 3u) << "the echo request and both switch reports";
    answer();  // another hook runs all the same
    EXPECT_EQ(launcher.started.size(), 2u);
    launcher.started.clear();
    // Clearing the list ended no run, and last now points to OnLine's run.
    hooked().Button_AllClick();  // OnSwitch's run is still going
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(HooksTest, AFileOthersCanChangeRunsNoHookAndTheUserHearsOnce) {
    writeSettings(kAllHooks);
    launcher.unsafe = "the file x can be written by every user";
    connectHooked();
    hooked().Button_KVMClick();
    answer();
    hooked().TrayIcon1Click();
    EXPECT_TRUE(launcher.started.empty());
    // Three events were refused, a switch, the first answer and a tray click, yet there is one
    // notice.
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0], "Sorvane: the commands in " + settingsPath +
                                      " are ignored: the file x can be written by every user. "
                                      "Only a settings file that no one else can change may run "
                                      "commands.");

    launcher.unsafe.clear();  // the user mends it: the next event runs, with no restart
    hooked().TrayIcon1Click();
    EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(HooksTest, AFileWithoutHooksIsNeitherCheckedNorReported) {
    // A key with an empty value counts as no hook, so the launcher's refusal, set below, must not
    // lead to a notice.
    writeSettings("[HotKey]\nKey0=1\nKey1=2\nKey2=3\n[Hooks]\nOnSwitch=\n");
    launcher.unsafe = "the file x can be written by every user";
    connectHooked();
    hooked().Button_KVMClick();
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(notices.notices.empty());
}

TEST_F(HooksTest, ADigitChangeKeepsTheHooksSectionByteForByte) {
    // Blanks around the equals sign and at the line's end, quotes, a comment and a second equals
    // sign would all show up a section that was parsed and written anew.
    const std::string hooks =
        "[Hooks]\r\n; lock this one when leaving\r\nOnSwitch = sh -c 'test \"$SORVANE_TARGET\" "
        "= kvm && loginctl lock-session'  \r\nOffLine=notify-send \"Switch gone\"; echo a=b\r\n";
    writeSettings(hooks + "[HotKey]\r\nKey0=1\r\nKey1=2\r\nKey2=3\r\n");
    hooked().LoadAndRegisterHotkeys();
    // pick() only moves the selection, so the change handler is called by hand. KVM goes from 1 to
    // 2, and the audio box, which showed 2, gets 1.
    view.pick(Control::KVMHotKeyBox, 2);
    hooked().PC1HotKeyBoxChange(Control::KVMHotKeyBox);
    EXPECT_EQ(readSettings(), hooks + "[HotKey]\r\nKey0=2\r\nKey1=1\r\nKey2=3\r\n");
}

TEST_F(HooksTest, EachHookIsTheWholeLineAfterItsKeyInTheHooksSectionOnly) {
    // The value starts after the first equals sign and loses only its outer blanks; section and
    // key match in any case. The three OnLine lines are decoys: two in other sections, one
    // commented out.
    writeSettings(
        "[Other]\nOnLine=not this one\n[hooks]\n  onswitch = a=b; echo \"$X\"  \n"
        "OffLine=\n; OnLine=a comment\n[HotKey]\nOnLine=nor this one\n");
    const HookSettings hooks = readHookSettings(settingsPath, launcher);
    // The slots are OnSwitch, OnLine and OffLine, in that order.
    EXPECT_EQ(hooks.commands[0], "a=b; echo \"$X\"");
    EXPECT_EQ(hooks.commands[1], "");
    EXPECT_EQ(hooks.commands[2], "");
}

TEST(HookStatusTest, SaysWhatWillRunAndWhyNot) {
    HookSettings hooks;
    EXPECT_EQ(hookStatusLines(hooks),
              "  none ([Hooks] OnSwitch, OnLine, OffLine in the settings file)\n");
    hooks.commands[0] = "lock";
    hooks.commands[2] = "ddcutil setvcp 60 0x0f";
    EXPECT_EQ(hookStatusLines(hooks),
              "  OnSwitch: lock (will run)\n  OnLine: not set\n"
              "  OffLine: ddcutil setvcp 60 0x0f (will run)\n");
    // The reason is added to each hook that has a command; OnLine, which has none, stays "not
    // set".
    hooks.unsafe = "its folder /srv can be written by every user";
    EXPECT_EQ(hookStatusLines(hooks),
              "  OnSwitch: lock (will not run: its folder /srv can be written by every user)\n"
              "  OnLine: not set\n  OffLine: ddcutil setvcp 60 0x0f (will not run: its folder "
              "/srv can be written by every user)\n");
}

}  // namespace
}  // namespace sorvane::test

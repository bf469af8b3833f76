// SPDX-License-Identifier: MIT
// Runs under Wine inside the usb lab's guest, where the switch is a real USB device: the
// form's search, connection and reader over the real Win32 HID layer, with fakes for the
// view, the timer and the other platform services. tests/device_windows/usblab-wine.sh
// drives it: it unplugs the switch when the probe prints READY-FOR-UNPLUG and plugs it in
// again at READY-FOR-PLUG, then checks what the device side received. The user's hooks run
// for real, through cmd.exe: each event appends a line to a file. One line per check; exit
// code 0 when all passed.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/read_hid_thread.h"
#include "device/windows/win32_hid_access.h"
#include "fakes/fake_platform.h"
#include "form/main.h"
#include "hotkeys/windows/hook_launcher.h"
#include "tests/fakes/lab_check.h"
#include "tests/fakes/lab_switch.h"

namespace {

using namespace std::chrono_literals;
using namespace sorvane;
using namespace sorvane::test;

const std::string kGuidTail = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";

sorvane::test::LabChecks check;

void say(const char* marker) {
    std::printf("%s\n", marker);
    std::fflush(stdout);
}

std::string tempPath(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

std::string settingsPath() {
    return tempPath("sorvane-usblab-probe.INI");
}

// Where the hooks write: one line per run.
std::string hooksOut() {
    return tempPath("sorvane-usblab-hooks.out");
}

std::string readHooksOut() {
    std::ifstream in(hooksOut(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeHooks() {
    const std::string out = hooksOut();
    DeleteFileA(out.c_str());
    std::ofstream(settingsPath(), std::ios::binary)
        << "[HotKey]\r\nKey0=1\r\nKey1=2\r\nKey2=3\r\n[Hooks]\r\n"
        << "OnSwitch=echo %SORVANE_EVENT% %SORVANE_TARGET% %SORVANE_SOURCE%>>\"" << out
        << "\"\r\n"
        // Quoted: a device path holds "&", which cmd would take for the next command.
        << "OnLine=echo %SORVANE_EVENT% \"%SORVANE_DEVICE%\">>\"" << out << "\"\r\n"
        << "OffLine=echo %SORVANE_EVENT% \"%SORVANE_DEVICE%\">>\"" << out << "\"\r\n";
}

FormServices withHooks(FormServices services, IHookLauncher& launcher) {
    services.hookLauncher = &launcher;
    return services;
}

class Probe : public FakePlatform {
public:
    Probe()
        : form_(std::make_unique<TUSBHIDForm>(
              withHooks(formServices(hid, settingsPath()), hookLauncher))) {
        form_->FormCreate();
    }

    TUSBHIDForm& form() { return *form_; }

    bool logHas(const std::string& entry) const {
        return std::find(view.log.begin(), view.log.end(), entry) != view.log.end();
    }
    bool logHasPrefix(const std::string& prefix) const {
        return std::any_of(view.log.begin(), view.log.end(),
                           [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }

    // Ticks the search as its timer would, while the timer runs, until the link is open.
    // Wine lists the switch's collections a moment after the device appears, and a
    // Windows program must be ready for that too.
    bool searchUntilOpen(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (timer.enabled()) {
                form_->FingHIDTimerTimer();
            }
            if (form_->LinkState.load() == kLinkOpen) {
                return true;
            }
            handover.pumpUntil([] { return false; }, 1000ms);
        }
        return false;
    }

    // Waits until the system lists all three interfaces of the switch (or, with `whole`
    // false, none of them), so that the search's scan meets the whole device, and a plug
    // comes only after the old device is gone. Under Wine the interfaces come and go one by
    // one after the device node does: a scan in between could open collection 2 without
    // having passed over interface 0, which is right for the search but not what this probe
    // checks, and a plug while the old collections are still listed collides with them, after
    // which Wine does not list interface 0 again in this session. Says which interfaces
    // were (not) listed when the wait ran out.
    bool waitForSwitchListed(bool whole, std::chrono::seconds limit) {
        static const char* const kParts[] = {"hid#vid_2101&pid_1407&mi_00#",
                                             "hid#vid_2101&pid_1407&mi_01&col01#",
                                             "hid#vid_2101&pid_1407&mi_01&col02#"};
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::vector<std::string> paths;
            if (auto set = hid.presentInterfaces()) {
                for (std::size_t i = 0; set->enumInterface(i) == EnumResult::Ok; ++i) {
                    std::string path;
                    if (set->interfaceDetail(i, path)) {
                        std::transform(path.begin(), path.end(), path.begin(), [](char c) {
                            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                        });
                        paths.push_back(path);
                    }
                }
            }
            std::string wrong;  // the parts still missing, or still listed
            for (const char* part : kParts) {
                const bool listed = std::any_of(
                    paths.begin(), paths.end(),
                    [&](const std::string& p) { return p.find(part) != std::string::npos; });
                if (listed != whole) {
                    wrong += std::string(" ") + part;
                }
            }
            if (wrong.empty()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                std::printf("  %s after %lld s:%s\n", whole ? "not listed" : "still listed",
                            static_cast<long long>(limit.count()), wrong.c_str());
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    // Runs the reader's notifications until `until` holds.
    bool pumpUntil(const std::function<bool()>& until, std::chrono::seconds limit) {
        return handover.pumpUntil(until, limit);
    }

    // Lets the form go, as the program's exit does, and says whether that ended in time.
    bool exitWithin(std::chrono::seconds limit) {
        form_->exit1Click();
        auto closing = std::async(std::launch::async, [this] { form_.reset(); });
        return closing.wait_for(limit) == std::future_status::ready;
    }

    Win32HidAccess hid;
    Win32HookLauncher hookLauncher;

private:
    std::unique_ptr<TUSBHIDForm> form_;
};

const std::string kEchoRead = "\tread  :\t 0x03 0x00 0x00 0x00 0x00 ";

void connection(Probe& probe, const char* when) {
    const std::string w = std::string(" (") + when + ")";
    check(probe.waitForSwitchListed(true, 30s),
          "the system lists the switch's three interfaces" + w);
    if (!check(probe.searchUntilOpen(60s), "the search finds and opens the switch" + w)) {
        return;
    }
    const std::vector<std::string>& log = probe.view.log;
    for (const std::string& line : log) {
        std::printf("  | %s\n", line.c_str());
    }
    check(probe.logHasPrefix("hid#vid_2101&pid_1407&mi_00#"),
          "interface 0 is listed by its path and passed over" + w);
    check(probe.logHasPrefix("hid#vid_2101&pid_1407&mi_01&col01#"),
          "collection 1 is listed by its path and passed over" + w);
    const auto match = std::find(log.begin(), log.end(), "hid#vid_2101&pid_1407&mi_01&col02");
    check(match != log.end() && match + 1 != log.end() && *(match + 1) == "USB HID On Line.",
          "collection 2 matches by its 33 characters" + w);
    const std::vector<std::string> identity = labSwitchOpenedLog();
    check(match != log.end() && log.end() - match == 2 + static_cast<long>(identity.size()) &&
              std::equal(identity.begin(), identity.end(), match + 2),
          "both handles give the identity, then the echo request is written" + w);
    check(!probe.timer.enabled() && probe.view.trayImage == kTrayOnLine &&
              probe.form().DeviceReady == kDeviceReadyValue,
          "the timer stops, the tray is on line, the switch is ready" + w);
    check(probe.pumpUntil([&] { return probe.logHas(kEchoRead); }, 15s),
          "the reader reads the echo's answer" + w);
    check(probe.view.enabled(Control::HIDWrite), "the answer enables Write" + w);
}

}  // namespace

// The lines the hooks wrote so far.
std::vector<std::string> hookLines() {
    std::vector<std::string> lines;
    std::istringstream in(readHooksOut());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Waits until the hooks have written `count` lines, and gives the last. Each hook is a new
// cmd.exe under Wine in an emulated machine, which can take many seconds to start on a busy
// host: the wait is long, and ends as soon as the line is there.
std::string hookLine(Probe& probe, std::size_t count) {
    probe.pumpUntil([&] { return hookLines().size() >= count; }, 60s);
    const std::vector<std::string> lines = hookLines();
    std::printf("  hooks: %zu line(s)%s%s\n", lines.size(),
                lines.empty() ? "" : ", last: ", lines.empty() ? "" : lines.back().c_str());
    return lines.size() == count ? lines.back() : std::string();
}

int main() {
    writeHooks();
    Probe probe;

    connection(probe, "first plug");
    const std::string online = hookLine(probe, 1);
    check(online.rfind("online \"", 0) == 0 && online.size() > 9,
          "OnLine runs once, at the switch's first answer, naming its device");

    probe.form().Button_KVMClick();
    check(probe.logHas("\twrite :\t 0x03 0x5c 0x02 0x00 0x00 "),
          "KVM Switch writes 03 5c 02 00 00");
    check(
        probe.pumpUntil([&] { return probe.logHas("\tread  :\t 0x03 0x5c 0x02 0x00 0x00 "); }, 15s),
        "the switch answers it");
    check(hookLine(probe, 2) == "switch kvm button", "OnSwitch runs with the target and source");

    // The reader now waits in a read that only the unplugging can end.
    probe.pumpUntil([] { return false; }, 1s);
    say("READY-FOR-UNPLUG");
    const bool lost =
        probe.pumpUntil([&] { return probe.form().LinkState.load() == kLinkSearching; }, 60s);
    check(lost, "unplugging ends the waiting read with a failure");
    check(lost && probe.timer.enabled() && probe.view.trayImage == kTrayOffLine &&
              probe.form().DeviceReady == kNoDevice,
          "the link is off line: timer on, tray off line, not ready");
    // Wine ends the waiting read as soon as the switch's removal begins, and takes its
    // collections off the list of present interfaces a moment later (tens of milliseconds,
    // and a scan at once falls in between with Debian 13's kernel in the lab). A collection
    // opened in between answers nothing: the search must not go on line with it. The
    // first scan comes at once, as a device notification can bring it; the later ones at the
    // timer's pace, until one finds no switch.
    bool wentOnLine = false;
    bool noSwitch = false;
    for (int scan = 0; scan < 10 && !wentOnLine && !noSwitch; ++scan) {
        if (scan > 0) {
            probe.pumpUntil([] { return false; }, std::chrono::seconds(kSearchIntervalMs / 1000));
        }
        probe.form().FingHIDTimerTimer();
        wentOnLine =
            probe.form().LinkState.load() != kLinkSearching || probe.view.trayImage != kTrayOffLine;
        const std::vector<std::string>& log = probe.view.log;
        noSwitch = !probe.logHasPrefix("hid#vid_2101&pid_1407&") && !log.empty() &&
                   (log.back() == "NO MORE USB\n" || log.back() == "SORRY NO USB\n");
        if (wentOnLine || (scan == 0 && !noSwitch)) {
            std::printf("  scan %d after the loss:\n", scan + 1);
            for (const std::string& line : log) {
                std::printf("  | %s\n", line.c_str());
            }
        }
    }
    check(!wentOnLine, "no scan goes on line with the switch that is leaving");
    check(noSwitch, "a scan without the switch ends in NO MORE USB or SORRY NO USB");
    check(probe.waitForSwitchListed(false, 30s), "the system lists none of its interfaces");
    check(online.size() > 6 && hookLine(probe, 3) == "offline" + online.substr(6),
          "OffLine runs once, naming the device that went");

    say("READY-FOR-PLUG");
    connection(probe, "plugged again");
    check(hookLine(probe, 4).rfind("online ", 0) == 0, "OnLine runs again after the plug");

    // The reader waits in a read again; the exit must not wait for the switch.
    probe.pumpUntil([] { return false; }, 1s);
    const bool ended = probe.exitWithin(20s);
    check(ended, "the exit ends while a read waits");

    const int status = check.verdict();
    if (!ended) {
        // The reader is stuck: do not wait for it.
        ExitProcess(1);
    }
    return status;
}

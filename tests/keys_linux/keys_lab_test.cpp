// SPDX-License-Identifier: MIT
// In the USB lab's guest, on the real kernel's input layer: sorvane-keys hears virtual
// keyboards made through uinput and switches the emulated switch, whose side this program
// reads itself (no responder), so that it sees when each report arrives.
//   keys_lab_test SERVICE
#include <dirent.h>
#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lab_check.h"
#include "lab_input.h"

namespace {

using namespace sorvane::test::lab;
using sorvane::test::LabChecks;

// The service's stderr ends up here. The checks follow its progress by looking for texts in this
// file.
const std::string kLog = "/tmp/sorvane-keys.log";

bool logHas(const std::string& text) {
    return readFile(kLog).find(text) != std::string::npos;
}

// What the process has open at this moment, taken from the links in /proc/PID/fd. readlink adds no
// terminating zero, so the length it returns is used; "." and ".." are no links and drop out. The
// list is empty if the folder can't be read.
std::vector<std::string> openedNodes(pid_t pid) {
    std::vector<std::string> nodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            char target[256];
            const ssize_t n =
                readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
            if (n > 0) {
                nodes.emplace_back(target, static_cast<std::size_t>(n));
            }
        }
        closedir(dir);
    }
    return nodes;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Counts line ends, so a last line still being written is not included.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Runs one service process through a fixed sequence, in which later steps build on earlier ones:
// the keyboards made at the start stay until the end, and the settings step moves the first hotkey
// from 1 to 7, which the replug step then presses. A failed check is noted and the run goes on,
// except where the switch's side can't be opened.
int main(int argc, char** argv) {
    LabChecks check;
    if (argc < 2) {
        std::puts("usage: keys_lab_test SERVICE");
        return 2;
    }
    SwitchSide side;
    if (!check(side.open_(), "the switch's side of interface 1 is open")) {
        return check.verdict();
    }

    // A mouse that is already there when the service starts, and one made later.
    VirtualDevice earlyMouse = VirtualDevice::mouse("lab early mouse");
    const pid_t service = fork();
    // The child leaves through _exit so that it runs none of the parent's destructors or exit
    // handlers. If the exec fails, the parent notices it as a service that never logs its start.
    if (service == 0) {
        const int log = open(kLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log < 0) {
            _exit(127);
        }
        // The copy on descriptor 2 lacks the close-on-exec flag of the original, so the service
        // inherits only the copy.
        dup2(log, 2);
        execl(argv[1], argv[1], "--debug", static_cast<char*>(nullptr));
        _exit(127);
    }
    check(waitFor([] { return logHas("listening to"); }), "the service started");
    check(logHas("(USBLab Emulated KVM Switch) is listened to"),
          "the switch's own keyboard interface is listened to");

    VirtualDevice kbd = VirtualDevice::keyboard("lab keyboard one");
    VirtualDevice mouse = VirtualDevice::mouse("lab late mouse");
    VirtualDevice other = VirtualDevice::keyboard("lab keyboard two");
    check(kbd.made() && mouse.made() && other.made(), "uinput made two keyboards and a mouse");
    // An input node delivers events only to those who already have it open, so no key is pressed
    // before the service has logged both keyboards.
    check(waitFor([&] {
              return logHas(kbd.node() + " (lab keyboard one) is listened to") &&
                     logHas(other.node() + " (lab keyboard two) is listened to");
          }),
          "keyboards made after the service started are heard");
    const std::vector<std::string> opened = openedNodes(service);
    check(has(opened, kbd.node()) && has(opened, other.node()), "the keyboards are open");
    check(!has(opened, mouse.node()) && !has(opened, earlyMouse.node()),
          "neither mouse was ever opened");

    // Each row: the keys, in the order pressed, and the report the switch gets (or none).
    struct Case {
        const char* what;
        std::initializer_list<int> keys;
        // In hex, as SwitchSide::next gives it, or null if nothing may arrive. Only the third byte
        // differs between the rows: 02 for key 1, 01 for key 2, 04 for key 3.
        const char* report;
    };
    const Case cases[] = {
        {"left Ctrl + left Alt + 1", {KEY_LEFTCTRL, KEY_LEFTALT, KEY_1}, "035c020000"},
        {"right Ctrl + right Alt + 2", {KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_2}, "035c010000"},
        {"left Ctrl + right Alt + 3", {KEY_LEFTCTRL, KEY_RIGHTALT, KEY_3}, "035c040000"},
        {"Alt pressed before Ctrl + 1", {KEY_RIGHTALT, KEY_LEFTCTRL, KEY_1}, "035c020000"},
        {"Ctrl + 1", {KEY_LEFTCTRL, KEY_1}, nullptr},
        {"Alt + 1", {KEY_LEFTALT, KEY_1}, nullptr},
        {"Ctrl + Alt + Shift + 1", {KEY_LEFTCTRL, KEY_LEFTALT, KEY_LEFTSHIFT, KEY_1}, nullptr},
        {"Ctrl + Alt + Meta + 1", {KEY_LEFTCTRL, KEY_LEFTALT, KEY_LEFTMETA, KEY_1}, nullptr},
        {"Ctrl + Alt + 9 (unbound)", {KEY_LEFTCTRL, KEY_LEFTALT, KEY_9}, nullptr},
        {"Ctrl + Alt + keypad 1", {KEY_LEFTCTRL, KEY_LEFTALT, KEY_KP1}, nullptr},
    };
    std::vector<long> latenciesUs;
    int received = 0;  // reports the switch got
    // `pressed` is the time chord() returns for the last key. A row without a report must stay
    // quiet for 1200 ms from then. Otherwise the first 500 ms must be quiet and the report must
    // come within 3 s. One that comes too early fails the first check but is still compared, and
    // so is not left for the next row. Latency is counted from the end of the 500 ms: a report
    // read 512 ms after the press gives 12000 us.
    const auto expect = [&](const char* what, const char* report, Clock::time_point pressed) {
        if (report == nullptr) {
            const auto got = side.next(pressed + 1200ms);
            check(!got,
                  std::string(what) + ": nothing sent" + (got ? " (got " + got->first + ")" : ""));
            return;
        }
        const auto early = side.next(pressed + 500ms);
        check(!early, std::string(what) + ": nothing in the first 500 ms");
        const auto got = early ? early : side.next(pressed + 3s);
        if (check(got && got->first == report,
                  std::string(what) + ": the switch gets " + report +
                      (got ? " (got " + got->first + ")" : " (got nothing)"))) {
            ++received;
            latenciesUs.push_back(static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(got->second - pressed - 500ms)
                    .count()));
        }
    };
    for (const Case& c : cases) {
        // A report left over from the row before would otherwise be taken for this row's answer.
        side.drain();
        expect(c.what, c.report, kbd.chord(c.keys));
    }

    // Ctrl held on one keyboard counts with Alt+1 on another, as on a desktop.
    side.drain();
    kbd.key(KEY_LEFTCTRL, 1);
    expect("Ctrl on one keyboard, Alt + 1 on another", "035c020000",
           other.chord({KEY_LEFTALT, KEY_1}));
    // Released only after the report was awaited, and before the next steps, which need Ctrl to be
    // up.
    kbd.key(KEY_LEFTCTRL, 0);

    // A keyboard unplugged while it holds Ctrl and Alt: its keys are up.
    {
        VirtualDevice leaving = VirtualDevice::keyboard("lab keyboard leaving");
        check(waitFor([&] {
                  return logHas(leaving.node() + " (lab keyboard leaving) is listened to");
              }),
              "a third keyboard is heard");
        leaving.key(KEY_LEFTCTRL, 1);
        leaving.key(KEY_LEFTALT, 1);
        const std::string node = leaving.node();
        leaving.destroy();
        // The removal can show up in either of two log lines. Key 1 is pressed only after one of
        // them is there, because until then the held Ctrl and Alt may still count.
        check(waitFor([&] {
                  return logHas("keyboard " + node + " was removed") ||
                         logHas("keyboard " + node + " can no longer be read");
              }),
              "a keyboard removed mid-press is dropped");
    }
    side.drain();
    expect("1 alone after the keyboard holding Ctrl+Alt went", nullptr, kbd.chord({KEY_1}));
    expect("the service still switches afterwards", "035c020000",
           kbd.chord({KEY_LEFTCTRL, KEY_LEFTALT, KEY_1}));

    // Typing leaves nothing in the log, not even in its debug lines. (Each switch's own line
    // comes after the switch got its report: those are waited for first.)
    const auto sentLines = [] {
        const std::string log = readFile(kLog);
        int n = 0;
        for (std::size_t at = log.find(": sent "); at != std::string::npos;
             at = log.find(": sent ", at + 1)) {
            ++n;
        }
        return n;
    };
    // `received` counts the reports that matched. A log line that came late would otherwise be
    // counted as one caused by the typing below.
    check(waitFor([&] { return sentLines() >= received; }), "every report sent is in the log");
    const std::string beforeText = readFile(kLog);
    const int linesBefore = lineCount(beforeText);
    for (const int code :
         {KEY_Z, KEY_E, KEY_B, KEY_R, KEY_A, KEY_SPACE, KEY_Q, KEY_U, KEY_I, KEY_Z, KEY_ENTER}) {
        kbd.key(code, 1);
        kbd.key(code, 0);
    }
    kbd.chord({KEY_LEFTSHIFT, KEY_V});
    kbd.chord({KEY_LEFTCTRL, KEY_C});
    // Longer than the 500 ms that pass before a report, so a line caused by the last chord has
    // time to appear.
    std::this_thread::sleep_for(700ms);
    const std::string log = readFile(kLog);
    check(lineCount(log) == linesBefore, "typing a sentence adds no line to the log");
    if (lineCount(log) != linesBefore) {
        std::printf("--- lines added\n%s---\n", log.substr(beforeText.size()).c_str());
    }
    check(log.find("zebra") == std::string::npos && log.find("quiz") == std::string::npos,
          "nothing typed is in the log");

    // The machine's settings file, read again on SIGHUP.
    mkdir("/etc/sorvane", 0755);
    {
        // The block closes the stream, so the whole file is written before the signal makes the
        // service read it.
        std::ofstream ini("/etc/sorvane/sorvane.INI");
        // Key0 goes from 1 to 7 and the others stay, so 7 must now give the report that 1 gave
        // before, and 1 must give none.
        ini << "[HotKey]\nKey0=7\nKey1=2\nKey2=3\n";
    }
    kill(service, SIGHUP);
    check(waitFor([] { return logHas("sorvane.INI: 7 2 3"); }), "SIGHUP reads the settings again");
    side.drain();
    expect("Ctrl + Alt + 7 after the change", "035c020000",
           kbd.chord({KEY_LEFTCTRL, KEY_LEFTALT, KEY_7}));
    expect("Ctrl + Alt + 1 after the change", nullptr,
           kbd.chord({KEY_LEFTCTRL, KEY_LEFTALT, KEY_1}));

    // The switch pulled and plugged in again.
    check(std::system("lab-unplug >/dev/null 2>&1") == 0, "the switch is pulled");
    // Pressed while the switch is away. The sleep lets the 500 ms wait run out before the switch
    // is back, and the drain below clears the way for the next chord's report.
    kbd.chord({KEY_LEFTCTRL, KEY_LEFTALT, KEY_7});
    std::this_thread::sleep_for(800ms);
    check(std::system("lab-plug >/dev/null 2>&1") == 0, "the switch is plugged in again");
    side.reopen();
    side.drain();
    expect("Ctrl + Alt + 7 after the replug", "035c020000",
           kbd.chord({KEY_LEFTCTRL, KEY_LEFTALT, KEY_7}));

    // Sorted for the median, the element at size / 2: with eight latencies that is the fifth
    // smallest.
    std::sort(latenciesUs.begin(), latenciesUs.end());
    if (!latenciesUs.empty()) {
        std::printf("latency after the wait (us): median %ld, max %ld, n %zu\n",
                    latenciesUs[latenciesUs.size() / 2], latenciesUs.back(), latenciesUs.size());
    }

    kill(service, SIGTERM);
    int status = 0;
    // Waits without a time limit. A service killed by the signal, instead of ending by itself,
    // fails the WIFEXITED part.
    check(waitpid(service, &status, 0) == service && WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "SIGTERM ends the service with status 0");
    if (check.failures() > 0) {
        std::printf("--- service log\n%s---\n", readFile(kLog).c_str());
    }
    return check.verdict();
}

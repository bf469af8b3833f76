// SPDX-License-Identifier: MIT
// Sorvane on a real X server (Xvfb) with a real tray host (trayer), against reference programs
// in the same run:
//   - start-up (exec to the icon docked in the tray), resident and proportional set size after
//     start, against a minimal Qt 6 tray program;
//   - wake-ups (context switches of all threads) while searching, while connected, and while
//     searching again after the switch went away, with the minimal Qt program idle beside it;
//   - click to wire: an XTest click on the tray icon to the report's bytes at the switch's node,
//     against a bare Xlib tray client that writes 5 bytes on a press; and a Ctrl+Alt+1 press to
//     the bytes, less the design's half-second wait.
//
// The switch is a fixture sysfs tree mounted on /sys in a private mount namespace, with a
// pseudo-terminal as its node at /dev/hidraw3, so the program runs unchanged (needs root).
//
//   bench_desktop SORVANE MINIMAL_QT_TRAY MINIMAL_XLIB_TRAY [--rounds N] [--idle-seconds S]
//                 [--idle-windows N] [--clicks N]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/fixture_sysfs.h"
#include "bench/stats.h"
#include "device_linux/sysfs_fixture.h"

namespace sorvane::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr unsigned kSwitchKeyboardNode = 2;
constexpr unsigned kSwitchNode = 3;
constexpr unsigned kReferenceNode = 99;
constexpr unsigned kQtReferenceNode = 98;
constexpr double kHotkeyWaitUs = 500000;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

// ---- child processes --------------------------------------------------------------------

pid_t spawn(const std::vector<std::string>& argv, int keepFd = -1) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0) {
            _exit(127);
        }
        ::dup2(null, STDIN_FILENO);
        if (std::getenv("SORVANE_BENCH_VERBOSE") == nullptr) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        if (keepFd >= 0) {
            ::fcntl(keepFd, F_SETFD, 0);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid, int signal = SIGTERM) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, signal);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// ---- /proc --------------------------------------------------------------------------------

struct Memory {
    double rssMb = 0;
    double pssMb = 0;
};

Memory memoryOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    Memory m;
    std::string key;
    double kb = 0;
    std::string unit;
    while (in >> key) {
        if (key == "Rss:" && in >> kb >> unit) {
            m.rssMb = kb / 1024;
        } else if (key == "Pss:" && in >> kb >> unit) {
            m.pssMb = kb / 1024;
        } else {
            in.ignore(1 << 16, '\n');
        }
    }
    return m;
}

// CPU time used so far by all threads of the process, in milliseconds.
double cpuMsOf(pid_t pid) {
    double ns = 0;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double running = 0;
        if (in >> running) {
            ns += running;
        }
    }
    return ns / 1e6;
}

// Context switches so far, by thread (name and id): voluntary (the thread slept and was woken)
// and nonvoluntary (it was running and another task was given the CPU).
struct Switches {
    long voluntary = 0;
    long nonvoluntary = 0;
};

std::map<std::string, Switches> switchesOf(pid_t pid) {
    std::map<std::string, Switches> byThread;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        std::string name;
        Switches count;
        while (std::getline(in, line)) {
            const long value = std::atol(line.substr(line.find(':') + 1).c_str());
            if (line.rfind("Name:", 0) == 0) {
                name = line.substr(line.find_first_not_of(" \t", 5));
            } else if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                count.voluntary = value;
            } else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                count.nonvoluntary = value;
            }
        }
        byThread[name + "/" + task.path().filename().string()] = count;
    }
    return byThread;
}

struct Wakeups {
    double perMinute = 0;                  // voluntary and nonvoluntary
    double voluntaryPerMinute = 0;         // of those, the thread's own sleeps and wake-ups
    std::map<std::string, long> byThread;  // in the window
};

Wakeups wakeupsOver(pid_t pid, std::chrono::milliseconds window) {
    const auto before = switchesOf(pid);
    std::this_thread::sleep_for(window);
    const auto after = switchesOf(pid);
    Wakeups w;
    long total = 0;
    long voluntary = 0;
    for (const auto& [thread, count] : after) {
        const auto was = before.find(thread);
        const Switches old = was == before.end() ? Switches{} : was->second;
        const long v = count.voluntary - old.voluntary;
        const long d = v + count.nonvoluntary - old.nonvoluntary;
        w.byThread[thread] = d;
        total += d;
        voluntary += v;
    }
    const double perMinute = 60000.0 / static_cast<double>(window.count());
    w.perMinute = static_cast<double>(total) * perMinute;
    w.voluntaryPerMinute = static_cast<double>(voluntary) * perMinute;
    return w;
}

// ---- the X server, the tray and the icons -------------------------------------------------

class Desktop {
public:
    Desktop() {
        int fds[2];
        if (::pipe(fds) != 0) {
            fail("pipe");
        }
        xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                       "-screen", "0", "1024x768x24"},
                      fds[1]);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            fail("Xvfb did not start");
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            fail("cannot open the display");
        }
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
        const Atom tray = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
        trayer_ = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                         "--height", "32", "--SetDockType", "false", "--transparent", "false"});
        for (int i = 0; XGetSelectionOwner(display_, tray) == None; ++i) {
            if (i > 1000) {
                fail("trayer did not take the tray");
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    ~Desktop() {
        XCloseDisplay(display_);
        stop(trayer_);
        stop(xvfb_);
    }

    // Waits for the tray host to embed and show a window of this process; gives it, or None.
    Window waitDocked(pid_t pid, std::chrono::seconds timeout = 30s) {
        const double deadline = nowUs() + 1e6 * static_cast<double>(timeout.count());
        Window docked = None;
        while (nowUs() < deadline) {
            while (docked == None && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ReparentNotify && event.xreparent.parent != root_ &&
                    pidOf(event.xreparent.window) == pid) {
                    docked = event.xreparent.window;
                }
            }
            if (docked != None) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, docked, &attributes) &&
                    attributes.map_state == IsViewable) {
                    return docked;
                }
            }
            std::this_thread::sleep_for(200us);
        }
        return None;
    }

    void drainEvents() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // Middle of a window, in screen coordinates.
    std::pair<int, int> centreOf(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        int x = 0;
        int y = 0;
        Window child = None;
        XTranslateCoordinates(display_, window, root_, attributes.width / 2, attributes.height / 2,
                              &x, &y, &child);
        return {x, y};
    }

    void movePointer(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
    }
    // Press and release of the primary button, sent together.
    void click() {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    }
    void key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down, CurrentTime);
        XFlush(display_);
    }
    void sync() { XSync(display_, False); }

private:
    pid_t pidOf(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &left, &data) == Success &&
            data != nullptr && items == 1) {
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data != nullptr) {
            XFree(data);
        }
        return pid;
    }

    pid_t xvfb_ = -1;
    pid_t trayer_ = -1;
    Display* display_ = nullptr;
    Window root_ = None;
    Atom pidAtom_ = None;
};

// ---- the switch in the fixture ------------------------------------------------------------

class SwitchFixture {
public:
    SwitchFixture() {
        // Two other HID devices that the search lists and passes over.
        test::UsbHidInterface keyboard;
        keyboard.vendorId = 0x046D;
        keyboard.productId = 0xC31C;
        keyboard.usbDevice = "1-2";
        keyboard.descriptor = test::switchKeyboardDescriptor();
        tree_.addUsbHid(0, keyboard);
        keyboard.productId = 0xC077;
        keyboard.usbDevice = "1-3";
        tree_.addUsbHid(1, keyboard);
        tree_.addSwitch(kSwitchNode, kSwitchKeyboardNode);
        node_ = &tree_.addPtyNode(kSwitchNode);
        reference_ = &tree_.addPtyNode(kReferenceNode);
        qtReference_ = &tree_.addPtyNode(kQtReferenceNode);
        fs::create_directories(tree_.root() / "unplugged");
        mountOverSys(tree_.sysRoot());
        dev_ = std::make_unique<PrivateDev>(tree_.devRoot());
    }

    // The real /dev is bind-mounted inside the fixture: it must be unmounted before the
    // fixture's folder is removed, or the removal deletes the real /dev's entries (a bind
    // mount shows the same files, whatever the mount namespace).
    ~SwitchFixture() { ::umount2((tree_.root() / "real-dev").c_str(), MNT_DETACH); }

    test::PtyNode& node() { return *node_; }
    test::PtyNode& referenceNode() { return *reference_; }
    test::PtyNode& qtReferenceNode() { return *qtReference_; }
    std::string referencePath() const { return "/dev/hidraw" + std::to_string(kReferenceNode); }
    std::string qtReferencePath() const { return "/dev/hidraw" + std::to_string(kQtReferenceNode); }

    // The switch's two nodes leave or join the hidraw class, as on unplug and plug.
    void setPlugged(bool plugged) {
        for (unsigned n : {kSwitchKeyboardNode, kSwitchNode}) {
            const std::string name = "hidraw" + std::to_string(n);
            const fs::path in = tree_.classFolder() / name;
            const fs::path out = tree_.root() / "unplugged" / name;
            std::error_code ignored;
            fs::rename(plugged ? out : in, plugged ? in : out, ignored);
        }
    }
    // The device side goes away: a pending read fails.
    void cutNode() { node_->unplug(); }

private:
    test::SysfsFixture tree_;
    std::unique_ptr<PrivateDev> dev_;  // goes before the tree
    test::PtyNode* node_ = nullptr;
    test::PtyNode* reference_ = nullptr;
    test::PtyNode* qtReference_ = nullptr;
};

// Reads what has arrived at a node, giving up after a short quiet time.
void drain(test::PtyNode& node) {
    while (!node.receive(64, 50ms).empty()) {
    }
}

// ---- the benchmarks -----------------------------------------------------------------------

struct Options {
    std::string sorvane;
    std::string qtTray;
    std::string xlibTray;
    int rounds = 5;
    int idleSeconds = 20;
    int idleWindows = 3;
    int clicks = 15;
};

void printRatio(const char* what, double ours, double reference, const char* unit,
                const char* goal) {
    std::printf("  %-34s %9.2f %-3s %9.2f %-3s %6.3fx   %s\n", what, ours, unit, reference, unit,
                ours / reference, goal);
}

void startupAndMemory(const Options& o, Desktop& desktop) {
    std::vector<double> startOurs, startRef, rssOurs, rssRef, pssOurs, pssRef, startRatio, rssRatio,
        pssRatio, cpuOurs, cpuRef;
    for (int r = 0; r < o.rounds; ++r) {
        double figures[2][4] = {};
        for (int which = 0; which < 2; ++which) {
            desktop.drainEvents();
            const double start = nowUs();
            const pid_t pid = spawn({which == 0 ? o.sorvane : o.qtTray});
            const Window icon = desktop.waitDocked(pid);
            const double docked = nowUs();
            const double cpuMs = cpuMsOf(pid);
            if (icon == None) {
                stop(pid, SIGKILL);
                fail("the icon never docked");
            }
            // Settled: the first search ticks have run and the switch is connected.
            std::this_thread::sleep_for(5s);
            const Memory m = memoryOf(pid);
            figures[which][0] = (docked - start) / 1000;
            figures[which][1] = m.rssMb;
            figures[which][2] = m.pssMb;
            figures[which][3] = cpuMs;
            stop(pid, SIGHUP);  // the end of the session: Sorvane ends at once, without asking
            std::this_thread::sleep_for(500ms);
        }
        startOurs.push_back(figures[0][0]);
        startRef.push_back(figures[1][0]);
        rssOurs.push_back(figures[0][1]);
        rssRef.push_back(figures[1][1]);
        pssOurs.push_back(figures[0][2]);
        pssRef.push_back(figures[1][2]);
        cpuOurs.push_back(figures[0][3]);
        cpuRef.push_back(figures[1][3]);
        startRatio.push_back(figures[0][0] / figures[1][0]);
        rssRatio.push_back(figures[0][1] / figures[1][1]);
        pssRatio.push_back(figures[0][2] / figures[1][2]);
        std::fprintf(stderr, "  round %d: start %.1f / %.1f ms, RSS %.1f / %.1f MB\n", r + 1,
                     figures[0][0], figures[1][0], figures[0][1], figures[1][1]);
    }
    std::printf(
        "Memory and start-up (medians of %d rounds; Sorvane, minimal Qt tray, ratio "
        "as the median of the rounds' ratios)\n",
        o.rounds);
    std::printf("  %-34s %13s %13s %8s\n", "", "Sorvane", "reference", "ratio");
    printRatio("exec to icon docked", median(startOurs), median(startRef), "ms", "goal <= 1.1x");
    std::printf("    (ratio of rounds: %.3f)\n", median(startRatio));
    printRatio("CPU time used until docked", median(cpuOurs), median(cpuRef), "ms",
               "(all threads; what the machine's load does not stretch)");
    printRatio("resident set (RSS)", median(rssOurs), median(rssRef), "MB", "goal <= 1.10x");
    printRatio("proportional set (PSS)", median(pssOurs), median(pssRef), "MB", "goal <= 1.10x");
}

void printWakeups(const char* what, const std::vector<Wakeups>& ours,
                  const std::vector<Wakeups>& reference, const char* goal) {
    std::vector<double> a;
    std::vector<double> av;
    std::vector<double> b;
    for (const Wakeups& w : ours) {
        a.push_back(w.perMinute);
        av.push_back(w.voluntaryPerMinute);
    }
    for (const Wakeups& w : reference) {
        b.push_back(w.perMinute);
    }
    std::printf("  %-34s %9.1f /min  %9.1f /min   %s\n", what, median(a), median(b), goal);
    std::printf("      of Sorvane's, voluntary (woken from sleep): %.1f /min\n", median(av));
    std::printf("      by thread in the last window:");
    for (const auto& [thread, count] : ours.back().byThread) {
        if (count != 0) {
            std::printf(" %s=%ld", thread.c_str(), count);
        }
    }
    std::printf("\n");
}

void idleClicksAndHotkeys(const Options& o, Desktop& desktop, SwitchFixture& fixture) {
    const auto window = std::chrono::milliseconds(1000 * o.idleSeconds);
    fixture.setPlugged(false);
    desktop.drainEvents();
    const pid_t ours = spawn({o.sorvane});
    const Window ourIcon = desktop.waitDocked(ours);
    const pid_t reference = spawn({o.qtTray});
    const Window referenceIcon = desktop.waitDocked(reference);
    if (ourIcon == None || referenceIcon == None) {
        fail("an icon never docked");
    }
    std::this_thread::sleep_for(3s);  // past the first search tick

    std::printf(
        "Idle: context switches of all threads per minute (medians of %d windows of "
        "%d s; Sorvane, minimal Qt tray idle beside it)\n",
        o.idleWindows, o.idleSeconds);
    // Both programs over the same windows, side by side, then the figures.
    const auto measureIdle = [&](const char* what, const char* goal) {
        std::vector<Wakeups> a;
        std::vector<Wakeups> b;
        for (int i = 0; i < o.idleWindows; ++i) {
            std::thread other([&] { b.push_back(wakeupsOver(reference, window)); });
            a.push_back(wakeupsOver(ours, window));
            other.join();
        }
        printWakeups(what, a, b, goal);
    };
    measureIdle("searching, no switch yet", "goal <= 30 (one per 2 s tick)");

    fixture.setPlugged(true);
    if (fixture.node().receive(5, 10s).size() != 5) {
        fail("Sorvane did not connect to the switch");
    }
    std::this_thread::sleep_for(2s);  // the reader is in its read
    drain(fixture.node());
    measureIdle("connected, no traffic", "goal 0");

    // Click to wire: Sorvane, the bare Xlib client and a minimal Qt program in turn.
    const pid_t xlib = spawn({o.xlibTray, fixture.referencePath()});
    const Window xlibIcon = desktop.waitDocked(xlib);
    const pid_t qtClick = spawn({o.qtTray, fixture.qtReferencePath()});
    const Window qtIcon = desktop.waitDocked(qtClick);
    if (xlibIcon == None || qtIcon == None) {
        fail("a reference never docked");
    }
    std::this_thread::sleep_for(1500ms);  // the tray host settles its layout
    std::vector<double> clickOurs, clickRef, clickQt, clickRatio, hotkey;
    const Window icons[3] = {ourIcon, xlibIcon, qtIcon};
    test::PtyNode* nodes[3] = {&fixture.node(), &fixture.referenceNode(),
                               &fixture.qtReferenceNode()};
    for (int i = 0; i < o.clicks; ++i) {
        double t[3] = {};
        for (int which = 0; which < 3; ++which) {
            const auto [x, y] = desktop.centreOf(icons[which]);
            test::PtyNode& node = *nodes[which];
            desktop.movePointer(x, y);
            std::this_thread::sleep_for(100ms);
            const double start = nowUs();
            desktop.click();
            const auto bytes = node.receive(5, 5s);
            t[which] = nowUs() - start;
            if (bytes.size() != 5 || bytes[0] != 0x03 || bytes[1] != 0x5C || bytes[2] != 0x04) {
                fail("a click did not give the switch-all report");
            }
            std::this_thread::sleep_for(200ms);
        }
        clickOurs.push_back(t[0] / 1000);
        clickRef.push_back(t[1] / 1000);
        clickQt.push_back(t[2] / 1000);
        clickRatio.push_back(t[0] / t[1]);

        desktop.key(XK_Control_L, true);
        desktop.key(XK_Alt_L, true);
        desktop.sync();
        std::this_thread::sleep_for(50ms);
        const double start = nowUs();
        desktop.key(XK_1, true);
        const auto bytes = fixture.node().receive(5, 5s);
        const double elapsed = nowUs() - start;
        desktop.key(XK_1, false);
        desktop.key(XK_Alt_L, false);
        desktop.key(XK_Control_L, false);
        desktop.sync();
        if (bytes.size() != 5 || bytes[2] != 0x02) {
            fail("Ctrl+Alt+1 did not give the KVM report");
        }
        hotkey.push_back((elapsed - kHotkeyWaitUs) / 1000);
        std::this_thread::sleep_for(300ms);
    }
    std::printf("Click to wire (medians of %d; Sorvane, bare Xlib tray client)\n", o.clicks);
    printRatio("tray click to report at the node", median(clickOurs), median(clickRef), "ms",
               "goal <= 1.2x");
    std::printf(
        "    (ratio of pairs: %.3f; a minimal Qt tray program that writes on a click: "
        "%.2f ms)\n",
        median(clickRatio), median(clickQt));
    std::printf("  %-34s %9.2f ms on top of the 500 ms wait   goal <= 2 ms\n",
                "Ctrl+Alt+1 to report at the node", median(hotkey));
    stop(xlib, SIGKILL);
    stop(qtClick, SIGKILL);

    // The switch goes away: the reader's read fails and the search runs again.
    fixture.setPlugged(false);
    fixture.cutNode();
    std::this_thread::sleep_for(3s);
    std::printf("Idle again\n");
    measureIdle("searching, after the switch left", "goal <= 30 (one per 2 s tick)");

    stop(ours, SIGHUP);
    stop(reference, SIGHUP);
}

int run(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s SORVANE MINIMAL_QT_TRAY MINIMAL_XLIB_TRAY [--rounds N] "
                     "[--idle-seconds S] [--idle-windows N] [--clicks N] [--only startup|idle]\n",
                     argv[0]);
        return 2;
    }
    Options o;
    o.sorvane = fs::absolute(argv[1]).string();
    o.qtTray = fs::absolute(argv[2]).string();
    o.xlibTray = fs::absolute(argv[3]).string();
    std::string only;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--only") {
            only = argv[i + 1];
            continue;
        }
        const int value = std::atoi(argv[i + 1]);
        if (name == "--rounds") {
            o.rounds = value;
        } else if (name == "--idle-seconds") {
            o.idleSeconds = value;
        } else if (name == "--idle-windows") {
            o.idleWindows = value;
        } else if (name == "--clicks") {
            o.clicks = value;
        }
    }

    // Everything the programs read from the environment: a private runtime folder, and no
    // session bus, so that Qt docks through XEmbed.
    char runtime[] = "/tmp/sorvane-bench-XXXXXX";
    if (::mkdtemp(runtime) == nullptr) {
        fail("runtime folder");
    }
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::signal(SIGPIPE, SIG_IGN);

    SwitchFixture fixture;
    fixture.setPlugged(true);
    Desktop desktop;
    if (only.empty() || only == "startup") {
        startupAndMemory(o, desktop);
        drain(fixture.node());
    }
    if (only.empty() || only == "idle") {
        idleClicksAndHotkeys(o, desktop, fixture);
    }
    std::error_code ignored;
    fs::remove_all(runtime, ignored);
    return 0;
}

}  // namespace
}  // namespace sorvane::bench

int main(int argc, char** argv) {
    try {
        return sorvane::bench::run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_desktop: %s\n", error.what());
        return 1;
    }
}

// SPDX-License-Identifier: MIT
// Arrival to on line, in the USB lab's guest (run with --no-responder): over many
// plug-ins, the time from the kernel's add event of the switch's hidraw node to the echo
// request arriving at the device, with the hidraw notifications and with the timer alone. The
// plug-ins come at random points of the timer's two seconds.
#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device_link/lab_form.h"
#include "stats.h"
#include "support/qt_spin.h"

namespace {

using sorvane::test::LabForm;
using Clock = std::chrono::steady_clock;

std::atomic<bool> stopping{false};
std::atomic<long long> addAtUs{0};   // the add event of interface 1's hidraw node
std::atomic<long long> echoAtUs{0};  // the echo request read on the device side

long long nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

// The kernel's own events, read as they come: "add@/devices/.../1-1:1.1/.../hidraw/hidrawN".
void watchKernelEvents() {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("uevent socket");
        std::exit(1);
    }
    char buffer[8192];
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer - 1, 0);
        if (n <= 0) {
            continue;
        }
        const long long at = nowUs();
        buffer[n] = '\0';
        const std::string_view header(buffer);
        if (header.rfind("add@", 0) == 0 && header.find(":1.1/") != std::string_view::npos &&
            header.find("/hidraw/hidraw") != std::string_view::npos) {
            addAtUs = at;
        }
    }
    close(fd);
}

// The device side of interface 1: answers the echo request as the switch does.
void playTheSwitch(const char* hidg) {
    const int fd = open(hidg, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::perror(hidg);
        std::exit(1);
    }
    unsigned char report[64];
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        const ssize_t n = read(fd, report, sizeof report);
        if (n < 5) {
            usleep(10000);  // unplugged meanwhile
            continue;
        }
        const long long at = nowUs();
        if (report[0] == 0x03 && report[1] == 0 && report[2] == 0 && report[3] == 0 &&
            report[4] == 0) {
            echoAtUs = at;
        }
        unsigned char answer[17] = {report[0], report[1], report[2], report[3], report[4]};
        (void)!write(fd, answer, sizeof answer);
    }
    close(fd);
}

// Plugs the gadget in or pulls it out as the lab's own commands do, but without their shell
// loops, which would compete for the guest's one processor with what is measured.
void setUdc(const char* value) {
    const int fd = open("/sys/kernel/config/usb_gadget/lab/UDC", O_WRONLY | O_CLOEXEC);
    if (fd < 0 || write(fd, value, std::strlen(value)) < 0) {
        std::perror("UDC");
        std::exit(1);
    }
    close(fd);
}

bool plugged() {
    char value[64] = {};
    const int fd = open("/sys/kernel/config/usb_gadget/lab/UDC", O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : read(fd, value, sizeof value - 1);
    if (fd >= 0) {
        close(fd);
    }
    return n > 1;
}

struct Figures {
    std::vector<double> toEchoMs;   // add event -> echo request at the device
    std::vector<double> waitMs;     // add event -> start of the search that connects
    std::vector<double> connectMs;  // that search, from its start to the echo at the device
};

Figures measure(bool withEvents, int rounds, std::mt19937& random, bool verbose) {
    LabForm lab(withEvents);
    Figures figures;
    long long tickStartUs = 0;
    long long connectingTickUs = 0;
    std::uniform_int_distribution<int> phaseMs(0, 2000);
    std::string trace;
    lab.afterTick = [&] {
        if (lab.form().LinkState.load() == sorvane::kLinkOpen && connectingTickUs == 0) {
            connectingTickUs = tickStartUs;
        }
        if (verbose) {
            trace += " tick@" + std::to_string((nowUs() - addAtUs) / 1000) +
                     (lab.form().LinkState.load() == sorvane::kLinkOpen ? "(open)" : "") + "[";
            if (lab.form().LinkState.load() != sorvane::kLinkOpen) {
                for (const std::string& entry : lab.view.log) {
                    trace += entry + "|";
                }
            }
            trace += "]";
        }
    };
    lab.beforeTick = [&] {
        tickStartUs = nowUs();
        if (verbose) {
            trace += " tick-from@" + std::to_string((nowUs() - addAtUs) / 1000);
        }
    };
    lab.onNotification = [&] {
        if (verbose) {
            trace += " event@" + std::to_string((nowUs() - addAtUs) / 1000);
        }
    };
    for (int round = 0; round < rounds; ++round) {
        if (plugged()) {
            setUdc("\n");
            if (!sorvane::test::spinUntil(
                    [&] { return lab.form().LinkState.load() == sorvane::kLinkSearching; })) {
                std::fprintf(stderr, "the link did not go off line after the unplug\n");
                std::exit(1);
            }
        }
        // The host side lets go of the device a little later.
        sorvane::test::spinFor(std::chrono::milliseconds(500));
        sorvane::test::spinFor(std::chrono::milliseconds(phaseMs(random)));
        addAtUs = 0;
        echoAtUs = 0;
        connectingTickUs = 0;
        trace.clear();
        setUdc("dummy_udc.0");
        if (!sorvane::test::spinUntil([] { return addAtUs != 0 && echoAtUs > addAtUs; },
                                      std::chrono::seconds(10))) {
            std::fprintf(stderr, "round %d: no echo after the plug-in\n", round);
            std::exit(1);
        }
        figures.toEchoMs.push_back(static_cast<double>(echoAtUs - addAtUs) / 1000.0);
        figures.waitMs.push_back(static_cast<double>(connectingTickUs - addAtUs) / 1000.0);
        figures.connectMs.push_back(static_cast<double>(echoAtUs - connectingTickUs) / 1000.0);
        if (verbose) {
            std::printf("  %5.1f ms:%s\n", figures.toEchoMs.back(), trace.c_str());
        }
    }
    return figures;
}

void report(const char* name, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-34s median %7.1f ms   slowest %7.1f ms   fastest %6.1f ms\n", name,
                sorvane::bench::median(ms), ms.back(), ms.front());
}

void report(const char* mode, const Figures& figures) {
    std::printf("%s (%zu plug-ins)\n", mode, figures.toEchoMs.size());
    report("add event -> echo at the device", figures.toEchoMs);
    report("add event -> connecting search", figures.waitMs);
    report("connecting search -> echo", figures.connectMs);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 20;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "-v") == 0) {
            verbose = true;
        }
    }
    const char* hidg = std::getenv("LAB_HIDG");
    if (!hidg || !*hidg) {
        std::fprintf(stderr, "no LAB_HIDG: run in the USB lab\n");
        return 1;
    }
    std::thread events(watchKernelEvents);
    std::thread device(playTheSwitch, hidg);
    std::mt19937 random(20);

    const Figures withEvents = measure(true, rounds, random, verbose);
    const Figures timerOnly = measure(false, rounds, random, verbose);
    report("with hidraw notifications", withEvents);
    report("timer alone (2 s)", timerOnly);

    stopping = true;
    events.join();
    device.join();
    return 0;
}

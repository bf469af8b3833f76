// SPDX-License-Identifier: MIT
// The keys service in the USB lab: from a key press (written to a uinput keyboard) to the
// report at the switch, less the 500 ms wait; the service's wake-ups while nothing is
// pressed; and its memory. Runs in the guest:
//   keys_lab_bench SERVICE [PRESSES [IDLE_SECONDS]]
#include <signal.h>
#include <sys/wait.h>

#include "keys_linux/lab_input.h"

using namespace sorvane::test::lab;

namespace {

long statusField(pid_t pid, const char* field) {
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(field));
        }
    }
    return -1;
}

long wakeUps(pid_t pid) {
    return statusField(pid, "voluntary_ctxt_switches:") +
           statusField(pid, "nonvoluntary_ctxt_switches:");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::puts("usage: keys_lab_bench SERVICE [PRESSES [IDLE_SECONDS]]");
        return 2;
    }
    const int presses = argc > 2 ? std::atoi(argv[2]) : 40;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 60;
    SwitchSide side;
    const pid_t service = fork();
    if (service == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0) {
            _exit(127);
        }
        dup2(null, 2);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    VirtualDevice keyboard = VirtualDevice::keyboard("bench keyboard");
    // The service opens the keyboard once it hears of it, which on a busy emulated machine
    // can take a few seconds: until a press is heard, presses are made and not measured.
    bool heard = false;
    for (int tries = 0; tries < 20 && !heard; ++tries) {
        side.drain();
        const Clock::time_point pressed = keyboard.chord({KEY_LEFTCTRL, KEY_LEFTALT, KEY_1});
        heard = side.next(pressed + 3s).has_value();
    }
    std::this_thread::sleep_for(100ms);

    std::vector<double> latencies;
    for (int i = 0; i < presses; ++i) {
        side.drain();
        const Clock::time_point pressed = keyboard.chord({KEY_LEFTCTRL, KEY_LEFTALT, KEY_1});
        const auto got = side.next(pressed + 3s);
        if (got) {
            latencies.push_back(
                std::chrono::duration<double, std::milli>(got->second - pressed - 500ms).count());
        }
        std::this_thread::sleep_for(100ms);
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::puts("no report reached the switch");
        kill(service, SIGTERM);
        return 1;
    }
    std::printf(
        "press to report, less the 500 ms wait (ms): median %.2f, p90 %.2f, max %.2f, n %zu\n",
        latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.back(),
        latencies.size());

    std::this_thread::sleep_for(1s);
    const long before = wakeUps(service);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const long after = wakeUps(service);
    std::printf("wake-ups in %d s with nothing pressed: %ld\n", idleSeconds, after - before);
    std::printf("resident memory: %ld kB (VmRSS), %ld kB peak (VmHWM)\n",
                statusField(service, "VmRSS:"), statusField(service, "VmHWM:"));
    const std::string rollup = readFile("/proc/" + std::to_string(service) + "/smaps_rollup");
    const std::size_t pss = rollup.find("Pss:");
    if (pss != std::string::npos) {
        std::printf("proportional memory: %ld kB (Pss)\n", std::atol(rollup.c_str() + pss + 4));
    }
    kill(service, SIGTERM);
    waitpid(service, nullptr, 0);
    return 0;
}

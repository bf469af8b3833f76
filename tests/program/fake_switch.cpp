// SPDX-License-Identifier: MIT
// Plays the switch for the real program: a sysfs-shaped fixture tree with the switch's two
// interfaces, whose control node is a pseudo-terminal. Writes the tree's root to <ready-file>
// once it is there, then prints every 5-byte report the program writes, one line each in
// lower-case hex, until SIGTERM or SIGINT. Point the program at the tree with
// SORVANE_TEST_SYS_ROOT=<root>/sys and SORVANE_TEST_DEV_ROOT=<root>/dev.
//
//   fake_switch <ready-file> [node-folder|answer]
//
// node-folder: the control node is a folder, which no user can open, root included.
// answer: the switch answers each echo request (03 00 00 00 00) with an input report, and
// SIGUSR1 unplugs it (the program's reads fail from then on).
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/device_linux/sysfs_fixture.h"

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> unplugRequested{false};

void requestStop(int) {
    stopRequested.store(true);
}

void requestUnplug(int) {
    unplugRequested.store(true);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    if (argc < 2) {
        std::fprintf(stderr, "usage: fake_switch <ready-file> [node-folder]\n");
        return 2;
    }
    const std::string mode = argc > 2 ? argv[2] : "";
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    std::signal(SIGUSR1, requestUnplug);

    sorvane::test::SysfsFixture tree;
    tree.addSwitch(1, 0);
    sorvane::test::PtyNode* node = nullptr;
    if (mode == "node-folder") {
        std::filesystem::create_directories(tree.devRoot() / "hidraw1");
    } else {
        node = &tree.addPtyNode(1);
    }
    // Another user may look into the tree (a test may run the program as one).
    ::chmod(tree.root().c_str(), 0755);

    const std::string ready = argv[1];
    {
        std::ofstream out(ready + ".part");
        out << tree.root().string() << '\n';
    }
    std::filesystem::rename(ready + ".part", ready);

    std::vector<std::uint8_t> pending;
    while (!stopRequested.load()) {
        if (node != nullptr && unplugRequested.exchange(false)) {
            node->unplug();
            std::printf("unplugged\n");
            std::fflush(stdout);
            node = nullptr;
        }
        if (node == nullptr) {
            std::this_thread::sleep_for(100ms);
            continue;
        }
        const auto bytes = node->receive(5 - pending.size(), 100ms);
        pending.insert(pending.end(), bytes.begin(), bytes.end());
        if (pending.size() == 5) {
            std::printf("%02x %02x %02x %02x %02x\n", pending[0], pending[1], pending[2],
                        pending[3], pending[4]);
            std::fflush(stdout);
            const std::vector<std::uint8_t> echo = {3, 0, 0, 0, 0};
            if (mode == "answer" && pending == echo) {
                std::vector<std::uint8_t> answer(17, 0);
                answer[0] = 3;
                node->send(answer);
            }
            pending.clear();
        }
    }
    return 0;
}

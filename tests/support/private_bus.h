// SPDX-License-Identifier: MIT
// A private D-Bus session bus for tests: its own dbus-daemon on a socket in a scratch folder,
// with no services to start on demand, so only what a test puts on it answers there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "test_process.h"

namespace sorvane::test {

class PrivateBus {
public:
    PrivateBus();  // throws std::runtime_error when dbus-daemon is missing or does not start
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }

    // Starts a program with DBUS_SESSION_BUS_ADDRESS set to this bus, its output into the
    // two files. It is killed when the bus goes.
    ChildProcess& start(const std::vector<std::string>& argv, const std::string& stdoutPath,
                        const std::string& stderrPath,
                        const std::vector<std::string>& moreEnvironment = {});

private:
    ScratchFolder folder_;
    std::string address_;
    std::vector<std::unique_ptr<ChildProcess>> children_;  // the daemon first
};

bool dbusDaemonInstalled();

// Waits until the file holds a line equal to `line`, up to the limit.
bool waitForLine(const std::string& path, const std::string& line,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace sorvane::test

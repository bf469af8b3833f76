// SPDX-License-Identifier: MIT
#include "private_bus.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs a dbus-daemon of its own from a generated configuration and starts test programs against
// it. The constructor writes the configuration into the scratch folder, spawns the daemon and
// polls for its socket; start() then adds programs whose environment carries the bus address.
// Daemon and programs share one list of children, which the destructor empties from the back, so
// the daemon, pushed first, goes last.
extern char** environ;

namespace sorvane::test {
namespace {

// Names are compared whole, up to the '='. With "A=2" given, an inherited "A=1" is dropped and
// "A=2" appended, while "AB=1" stays.
std::vector<std::string> currentEnvironment(const std::vector<std::string>& replaced) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool keep = true;
        for (const std::string& other : replaced) {
            keep = keep && other.substr(0, other.find('=')) != name;
        }
        if (keep) {
            result.push_back(text);
        }
    }
    result.insert(result.end(), replaced.begin(), replaced.end());
    return result;
}

std::string whichDaemon() {
    for (const char* candidate : {"/usr/bin/dbus-daemon", "/bin/dbus-daemon"}) {
        if (::access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

bool dbusDaemonInstalled() {
    return !whichDaemon().empty();
}

PrivateBus::PrivateBus() {
    const std::string daemon = whichDaemon();
    if (daemon.empty()) {
        throw std::runtime_error("dbus-daemon is not installed");
    }
    const std::string socket = folder_ / "bus";
    address_ = "unix:path=" + socket;
    {
        std::ofstream config(folder_ / "bus.conf");
        config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                  "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>"
               << address_
               << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                  "<allow own=\"*\"/></policy></busconfig>\n";
    }
    children_.push_back(std::make_unique<ChildProcess>(ChildProcess::spawn(
        {daemon, "--nofork", "--nopidfile", "--config-file=" + (folder_ / "bus.conf")},
        currentEnvironment({}), folder_ / "daemon.out", folder_ / "daemon.err")));
    // At most 200 waits of 25 ms, about 5 seconds. The socket file is the sign that the daemon has
    // come up.
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!std::filesystem::exists(socket)) {
        throw std::runtime_error("dbus-daemon did not start: " +
                                 readWholeFile(folder_ / "daemon.err"));
    }
}

PrivateBus::~PrivateBus() {
    // The programs first, then the daemon.
    while (!children_.empty()) {
        children_.pop_back();
    }
}

ChildProcess& PrivateBus::start(const std::vector<std::string>& argv, const std::string& stdoutPath,
                                const std::string& stderrPath,
                                const std::vector<std::string>& moreEnvironment) {
    std::vector<std::string> environment = moreEnvironment;
    // Passed as a replacement, so an inherited address of the desktop's own bus does not reach the
    // program.
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + address_);
    children_.push_back(std::make_unique<ChildProcess>(
        ChildProcess::spawn(argv, currentEnvironment(environment), stdoutPath, stderrPath)));
    // The reference outlives later calls: when the vector grows it moves the pointers, not the
    // processes they own.
    return *children_.back();
}

bool waitForLine(const std::string& path, const std::string& line,
                 std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The file is read at least once, even with a limit of zero, and from its start each time, so
    // a line written before the call counts too.
    do {
        std::istringstream lines(readWholeFile(path));
        for (std::string each; std::getline(lines, each);) {
            if (each == line) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace sorvane::test

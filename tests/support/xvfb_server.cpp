// SPDX-License-Identifier: MIT
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace sorvane::test {
namespace {

// Generous: Xvfb compiles its keymap at start, which is slow on a busy machine.
constexpr int kStartTimeoutMs = 30000;
// How long stopAndReap() waits after SIGTERM before it turns to SIGKILL.
constexpr auto kStopGrace = std::chrono::seconds(5);

// Walks PATH from left to right and returns the first executable match. An empty element means the
// current directory, so "/a::/b" tries "/a", "." and "/b".
std::optional<std::string> findOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        if (dir.empty()) {
            dir = ".";
        }
        std::string candidate = dir + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // Checked after the candidate, so the last element, which has no colon behind it, is tried
        // as well.
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        dirs.remove_prefix(colon + 1);
    }
}

// Reads the display number that Xvfb writes, with its line feed, once it is ready for clients.
// An empty result means Xvfb ended (or closed the pipe) without naming one.
std::string readDisplayNumber(int fd) {
    std::string text;
    // One deadline for the whole read: interrupted polls and partial reads do not extend it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw std::runtime_error("Xvfb did not report a display in time");
        }
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A timeout goes back to the top of the loop, where the deadline check throws.
        if (ready <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file or a read error. Digits received without their line feed are dropped, as the
        // number may be incomplete.
        if (got <= 0) {
            return {};
        }
        // The number may come in pieces: "1" and then "2\n" give "12".
        text.append(buffer, static_cast<std::size_t>(got));
    }
    text.resize(text.find('\n'));
    return text;
}

// Asks with SIGTERM, polls every 10 ms, and forces the end once the grace time is over. On return
// the child is normally reaped, so no zombie stays behind.
void stopAndReap(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (true) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        // An error other than EINTR, such as ECHILD, means there is no child left to wait for.
        if (done == pid || (done < 0 && errno != EINTR)) {
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            // SIGKILL cannot be caught or ignored, so this wait may block; it is repeated only
            // when a signal interrupts it.
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

bool xvfbInstalled() {
    return findOnPath("Xvfb").has_value();
}

XvfbServer::XvfbServer() {
    const auto xvfb = findOnPath("Xvfb");
    if (!xvfb) {
        throw std::runtime_error("Xvfb is not installed (not found on PATH)");
    }
    int pipeFds[2];
    // Both ends close on exec. The child clears the flag on the write end alone, so Xvfb does not
    // inherit the read end.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create a pipe for Xvfb");
    }
    const int readEnd = pipeFds[0];
    const int writeEnd = pipeFds[1];

    // Everything the child needs is prepared here: after fork only async-signal-safe calls.
    const std::string fdText = std::to_string(writeEnd);
    std::vector<std::string> args = {*xvfb, "-displayfd",  fdText,      "-noreset", "-screen",
                                     "0",   "1280x800x24", "-nolisten", "tcp"};
    // Holds pointers into the strings of args, which must stay unchanged until execv. The null
    // pointer at the end is what execv stops at.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // Taken before fork. If the parent dies before the child's prctl call, no death signal would
    // come; the child then sees a different parent and exits.
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(readEnd);
        ::close(writeEnd);
        throw std::runtime_error("cannot fork to start Xvfb");
    }
    if (child == 0) {
        // A crashed test must not leave its X server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        // Xvfb's keymap compiler warnings would flood every test's output.
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        ::fcntl(writeEnd, F_SETFD, 0);  // the one descriptor Xvfb inherits
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(writeEnd);

    std::string number;
    try {
        // The parent has closed its write end by now. With that still open, an Xvfb that died
        // would not cause end of file, and the read would last until the timeout.
        number = readDisplayNumber(readEnd);
    } catch (...) {
        ::close(readEnd);
        // The destructor does not run when the constructor throws, so the child has to be reaped
        // here.
        stopAndReap(child);
        throw;
    }
    ::close(readEnd);
    if (number.empty()) {
        stopAndReap(child);
        throw std::runtime_error("Xvfb ended before reporting a display");
    }
    // Set only once a display is known; from here on the destructor ends the server.
    pid_ = child;
    display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        stopAndReap(pid_);
    }
}

std::string XvfbServer::display() const {
    return display_;
}

}  // namespace sorvane::test

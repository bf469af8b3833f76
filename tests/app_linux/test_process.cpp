// SPDX-License-Identifier: MIT
#include "test_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace sorvane::test {

// Starts child processes by fork or posix_spawn, passes single bytes between processes through a
// pipe, and gives tests a temporary folder and the text of files. Both starters hand a pid to a
// ChildProcess, which then owns it: waitForExit() reaps the child and stores its status, and
// running(), kill() and the destructor go by that stored status. A failed fork, spawn, wait, pipe
// or mkdtemp throws runtime_error, while byte transfers report failure in their result.
ChildProcess ChildProcess::fork(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Stays 100 when body throws. _exit then ends the copy without running the parent's atexit
        // handlers or flushing its copied stdio buffers.
        int code = 100;
        try {
            code = body();
        } catch (...) {
            // The child ends with code 100, which the parent reads as the body's failure.
        }
        ::_exit(code);
    }
    return ChildProcess(pid);
}

ChildProcess ChildProcess::spawn(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& environment,
                                 const std::string& stdoutPath, const std::string& stderrPath) {
    // The pointers borrow the strings of argv and environment, which outlive the posix_spawn call;
    // both arrays must end in a null pointer.
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const auto& entry : environment) {
        env.push_back(const_cast<char*>(entry.c_str()));
    }
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The test program blocks the close signals; the child starts with the default mask.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without this flag the empty mask set above would be ignored and the child would inherit the
    // blocked signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    // The error number is the return value, not errno. args[0] is used as a path, with no PATH
    // search.
    const int error = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), status_(other.status_) {
    // Ownership moves with the pid: the emptied object's destructor must not kill the child.
    other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
    // Once a status is stored the child has been reaped and its pid may belong to another process,
    // so no signal is sent.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ChildProcess::running() {
    return !waitForExit(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A stored status is returned at once, since a reaped child cannot be waited for again.
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // An exit code of 3 gives 3; death by SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (done < 0 && errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
        // Checked after waitpid, so a limit of 0 still looks once, which running() relies on.
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

void ChildProcess::kill(int signal) {
    if (!status_) {
        ::kill(pid_, signal);
    }
}

Pipe::Pipe() {
    int fds[2];
    // Close-on-exec keeps both ends out of spawned programs; forked copies still hold them, and
    // end of file comes only when every write end is closed.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    read_ = fds[0];
    write_ = fds[1];
}

Pipe::~Pipe() {
    closeReadEnd();
    closeWriteEnd();
}

void Pipe::closeReadEnd() {
    if (read_ >= 0) {
        ::close(read_);
        // Makes a second close, such as the destructor's, do nothing.
        read_ = -1;
    }
}

void Pipe::closeWriteEnd() {
    if (write_ >= 0) {
        ::close(write_);
        write_ = -1;
    }
}

bool Pipe::writeByte(char byte) {
    ssize_t written = 0;
    do {
        written = ::write(write_, &byte, 1);
    } while (written < 0 && errno == EINTR);
    return written == 1;
}

std::optional<char> Pipe::readByte(std::chrono::milliseconds limit) {
    pollfd pfd{read_, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&pfd, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return std::nullopt;
    }
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(read_, &byte, 1);
    } while (got < 0 && errno == EINTR);
    // A closed pipe also wakes poll; read then returns 0, which becomes nothing.
    if (got != 1) {
        return std::nullopt;
    }
    return byte;
}

ScratchFolder::ScratchFolder() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/sorvane-app-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// Child processes and scratch folders for the tests of the application services.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::test {

// A child process that is killed (SIGKILL) and reaped when this goes, so a failing test leaves
// nothing running.
class ChildProcess {
public:
    // Runs body in a forked copy of this process; its result is the exit code. Only for
    // single-threaded test programs.
    static ChildProcess fork(const std::function<int()>& body);
    // Runs a program with exactly this environment, its output into the two files.
    static ChildProcess spawn(const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment,
                              const std::string& stdoutPath, const std::string& stderrPath);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    bool running();  // false once it has ended (and is reaped)
    // The exit code, 128 + the signal when a signal ended it, or nothing when it was still
    // running when the limit passed.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    void kill(int signal);

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A pipe used to make processes wait for each other.
class Pipe {
public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    void closeReadEnd();
    void closeWriteEnd();
    bool writeByte(char byte);
    // A byte, or nothing at end of file or when nothing came within the limit.
    std::optional<char> readByte(std::chrono::milliseconds limit);

private:
    int read_ = -1;
    int write_ = -1;
};

// A fresh folder under /tmp, removed with all it holds when this goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readWholeFile(const std::string& path);

}  // namespace sorvane::test

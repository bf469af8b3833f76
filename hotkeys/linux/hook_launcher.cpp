// SPDX-License-Identifier: MIT
#include "hotkeys/linux/hook_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/diagnostics.h"
#include "hotkeys/linux/settings_location.h"

// Runs a hook command in a shell process and, when output is logged, gives it a thread that copies
// its lines and its end to the log. start() prepares everything, forks and hands the pipe's read
// end to that thread, which shares a Run with the caller. The destructor wakes the watchers
// through the stop pipe and joins them, but leaves the commands running. unsafeReason() is
// separate: start() does not consult it, so the caller has to ask first.
extern char** environ;

namespace sorvane {

// Atomic because the watcher thread sets it while others read it. With Output::Discard there is no
// watcher, so finished() stays false.
struct PosixHookLauncher::Run final : IHookRun {
    std::atomic<bool> done{false};
    bool finished() const override { return done.load(); }
};

namespace {

void log(const std::string& text) {
    diagnose("hooks", Severity::Debug, text);
}

std::string homeFolder() {
    const std::string home = linuxHomeFolder();
    return home.empty() ? std::string("/") : home;
}

// Why another user could change what `path` holds ("file" or "folder" says which it is);
// empty when no one but this user (or root) can.
std::string writableByOthers(const std::string& path, const char* what) {
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0) {
        return "";
    }
    const uid_t me = getuid();
    if (st.st_uid != me && st.st_uid != 0) {
        return std::string(what) + " " + path + " belongs to another user (uid " +
               std::to_string(st.st_uid) + ")";
    }
    // The first match is the one reported: mode 0666 is "every user", 0664 passes here and is
    // caught by the group check below, and 0644 passes both.
    if ((st.st_mode & S_IWOTH) != 0) {
        return std::string(what) + " " + path + " can be written by every user";
    }
    if ((st.st_mode & S_IWGRP) != 0) {
        return std::string(what) + " " + path + " can be written by its group";
    }
    return "";
}

// Takes the raw status from waitpid(), not an exit code. 127 can come from the shell or from a
// setup step that failed in the child.
std::string describeStatus(int status) {
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("ended by signal ") + std::to_string(WTERMSIG(status));
    }
    return "ended";
}

}  // namespace

PosixHookLauncher::PosixHookLauncher(Output output) : output_(output) {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        stopPipe_[0] = stopPipe_[1] = -1;
    }
}

PosixHookLauncher::~PosixHookLauncher() {
    if (stopPipe_[1] >= 0) {
        const char stop = 1;
        // No watcher reads this byte, so the pipe stays readable and one write wakes them all.
        [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
    }
    // Join before closing: the watchers still poll the read end, and a closed descriptor's number
    // could be reused.
    for (auto& [run, watcher] : watchers_) {
        watcher.join();
    }
    for (const int fd : stopPipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::string PosixHookLauncher::unsafeReason(const std::string& settingsPath) {
    struct stat st = {};
    if (::stat(settingsPath.c_str(), &st) != 0) {
        return "";
    }
    // stat() follows links, so for a link this already judges the file it leads to.
    std::string reason = writableByOthers(settingsPath, "the file");
    if (!reason.empty()) {
        return reason;
    }
    // Whoever can write the folder can put another file in the settings file's place.
    std::string folder = std::filesystem::path(settingsPath).parent_path().string();
    reason = writableByOthers(folder.empty() ? "." : folder, "its folder");
    if (!reason.empty()) {
        return reason;
    }
    // A settings file that is a link: the folder of the file it leads to counts as well.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(settingsPath, error);
    // For a link /home/u/a.ini to /srv/b.ini, /home/u was checked above and /srv is checked here.
    // If canonical() fails, the reason is still empty.
    if (!error && real.parent_path().string() != folder) {
        reason = writableByOthers(real.parent_path().string(), "its folder");
    }
    return reason;
}

// Null means that no process was started. A child that fails after the fork still yields a run,
// which ends with status 127.
std::shared_ptr<IHookRun> PosixHookLauncher::start(const std::string& name,
                                                   const std::string& command,
                                                   const HookEnvironment& environment) {
    // Everything the child needs is made before the fork: after it, in a process with
    // threads, only plain system calls are safe.
    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const auto& [key, value] : environment) {
            // The "=" belongs to the comparison: the key MODE replaces "MODE=1" but leaves
            // "MODEL=x" alone.
            replaced = replaced || variable.compare(0, key.size() + 1, key + "=") == 0;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    for (const auto& [key, value] : environment) {
        variables.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        // These pointers lead into the strings of `variables`, which must not change from here
        // until execve().
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    std::string line = command;
    char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
    const std::string home = homeFolder();

    int output[2] = {-1, -1};
    // Close-on-exec keeps this pipe out of other hooks, which would otherwise hold its write end
    // open. The copies dup2() makes in the child lose the flag.
    if (output_ == Output::Log && ::pipe2(output, O_CLOEXEC) != 0) {
        log(name + ": not started: " + std::generic_category().message(errno));
        return nullptr;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Sorvane holds its close signals blocked for its own thread; the command gets the
        // usual ones back, and a session of its own, away from Sorvane's terminal.
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard = {};
        standard.sa_handler = SIG_DFL;
        // execve() resets handled signals but keeps ignored ones ignored, so each is set back
        // explicitly.
        for (const int number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) {
            sigaction(number, &standard, nullptr);
        }
        setsid();
        if (chdir(home.c_str()) != 0 && chdir("/") != 0) {
            // _exit() skips the exit handlers and stream buffers copied from the parent.
            _exit(127);
        }
        const int null = open("/dev/null", O_RDWR);
        if (null < 0) {
            _exit(127);
        }
        const int out = output[1] >= 0 ? output[1] : null;
        if (dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) {
            _exit(127);
        }
        // If Sorvane was started with a standard descriptor closed, open() may have returned 0, 1
        // or 2, which the command now needs.
        if (null > 2) {
            close(null);
        }
        execve(shell.c_str(), argv, envp.data());
        _exit(127);
    }
    // While the parent held its own write end, the watcher would never see the output end.
    if (output[1] >= 0) {
        ::close(output[1]);
    }
    if (pid < 0) {
        log(name + ": not started: " + std::generic_category().message(errno));
        if (output[0] >= 0) {
            ::close(output[0]);
        }
        return nullptr;
    }
    log(name + ": started (process " + std::to_string(pid) + "): " + command);
    auto run = std::make_shared<Run>();
    if (output_ == Output::Discard) {
        // This process ends right after; whoever adopts the command reaps it.
        return run;
    }

    const int stop = stopPipe_[0];
    // Guards the list between calls of start(). The destructor does not take it, so no start() may
    // overlap with destruction.
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto watcher = watchers_.begin(); watcher != watchers_.end();) {
        if (watcher->first->finished()) {
            // Setting `done` is the watcher's last step, so this join hardly waits.
            watcher->second.join();
            watcher = watchers_.erase(watcher);
        } else {
            ++watcher;
        }
    }
    // The thread captures copies and no `this`; its share of the Run keeps that alive if the
    // caller drops it.
    watchers_.emplace_back(
        run, std::thread([run, name, pid, stop, outputFd = output[0]] {
            std::string pending;
            bool open = true;
            int status = 0;
            bool exited = false;
            bool known = false;  // the exit status was read
            for (;;) {
                // poll() skips a negative descriptor, so a closed output no longer wakes the loop.
                pollfd fds[2] = {{stop, POLLIN, 0}, {open ? outputFd : -1, POLLIN, 0}};
                // While the output is open, its lines and its end wake us; after it closed, the
                // command's end is looked for a few times a second.
                const int ready = ::poll(fds, 2, open ? -1 : 100);
                if (ready < 0 && errno != EINTR) {
                    break;
                }
                if ((fds[0].revents & POLLIN) != 0) {
                    break;  // Sorvane ends; the command runs on without us
                }
                if (open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                    char buffer[1024];
                    const ssize_t got = ::read(outputFd, buffer, sizeof buffer);
                    if (got > 0) {
                        pending.append(buffer, static_cast<std::size_t>(got));
                        std::size_t end;
                        // Reads can split lines: "ab\ncd" logs "ab" and keeps "cd" until its line
                        // end arrives or the output closes.
                        while ((end = pending.find('\n')) != std::string::npos) {
                            log(name + ": " + pending.substr(0, end));
                            pending.erase(0, end + 1);
                        }
                    } else if (got == 0 || errno != EINTR) {
                        open = false;
                        if (!pending.empty()) {
                            log(name + ": " + pending);
                        }
                    }
                }
                if (!exited) {
                    const pid_t waited = ::waitpid(pid, &status, WNOHANG);
                    // ECHILD means the status was already collected elsewhere: the command has
                    // ended, but there is no status to log. Once `exited` is set the pid is not
                    // asked about again, as the system may reuse it.
                    exited = waited == pid || (waited < 0 && errno == ECHILD);
                    known = waited == pid;
                }
                // Both are needed: a background process can keep the output open after the shell
                // exits, and a command can close its output and run on.
                if (exited && !open) {
                    break;
                }
            }
            ::close(outputFd);
            if (known) {
                log(name + ": " + describeStatus(status));
            }
            // Also reached when the launcher stops the watch, so `done` says that watching ended,
            // not that the command did.
            run->done.store(true);
        }));
    return run;
}

}  // namespace sorvane

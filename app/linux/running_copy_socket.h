// SPDX-License-Identifier: MIT
// How a later start reaches the copy that runs: a local socket beside the process guard's lock,
// in this user's private lock folder (see lock_folder.h). Only the holder of the process guard
// listens on it, so the socket is never another copy's; the folder lets no other user create,
// replace or connect to it, and each side checks the other's user id as well. A socket left by
// a copy that crashed answers no one, and the next copy to hold the guard replaces it.
//
// A request is one line; the answer is whatever text the running copy sends before it closes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/linux/lock_folder.h"

class QSocketNotifier;

namespace sorvane {

inline constexpr const char* kShowSettingsRequest = "show-settings";
inline constexpr const char* kHotkeyStateRequest = "hotkey-state";

class RunningCopyListener {
public:
    using Answer = std::function<std::string(const std::string& request)>;
    // Listens until destroyed. Only while this process holds the process guard; needs the Qt
    // application's event loop for the requests to arrive.
    explicit RunningCopyListener(Answer answer,
                                 const LockEnvironment& env = LockEnvironment::fromProcess());
    ~RunningCopyListener();
    RunningCopyListener(const RunningCopyListener&) = delete;
    RunningCopyListener& operator=(const RunningCopyListener&) = delete;

    bool listening() const { return fd_ >= 0; }

private:
    void serveOne();

    Answer answer_;
    int folder_ = -1;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

// Sends one request to the running copy and returns its answer, or nothing when no copy of
// this user answers (none runs, or it is too old to listen).
std::optional<std::string> askRunningCopy(
    const std::string& request, const LockEnvironment& env = LockEnvironment::fromProcess());

}  // namespace sorvane

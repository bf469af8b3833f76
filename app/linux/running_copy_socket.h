// SPDX-License-Identifier: MIT
// How a later start reaches the copy that runs: a local socket beside the process guard's lock,
// in this user's private lock folder (see lock_folder.h). Only the holder of the process guard
// listens on it, so the socket is never another copy's; the folder lets no other user create,
// replace or connect to it, and each side checks the other's user id as well. A socket left by
// a copy that crashed answers no one, and the next copy to hold the guard replaces it.
//
// A request is one line; the answer is one or more lines, ended when the running copy closes.
// The running copy serves requests on its event loop without ever waiting for a client: a
// client that is slow, or sends nothing, is cut off a second after it connected and holds
// the user interface up not at all.
#pragma once

#include <functional>
#include <map>
#include <memory>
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

    // At most this many clients are served at once; more are turned away at once.
    static constexpr std::size_t kMaxConnections = 8;
    // How long a client has, from its connection, to send its request.
    static constexpr int kDeadlineMs = 1000;

private:
    struct Connection;
    void acceptAll();
    void readFrom(int client);
    void drop(int client);

    Answer answer_;
    int folder_ = -1;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

struct RunningCopyReply {
    enum class Kind {
        NoCopy,    // nobody listens: no copy of this user runs (or one too old to listen)
        NoAnswer,  // a copy listens but gave no whole answer in time
        Answered,
    };
    Kind kind = Kind::NoCopy;
    std::string text;  // the whole answer, when Answered
};

// Sends one request to the running copy and waits, at most two seconds in all, for its whole
// answer.
RunningCopyReply askRunningCopy(const std::string& request,
                                const LockEnvironment& env = LockEnvironment::fromProcess());

}  // namespace sorvane

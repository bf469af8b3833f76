// SPDX-License-Identifier: MIT
// Sorvane's word to the keys service (sorvane-keys), where it runs: which digits this
// session's hotkeys use and which of them Sorvane holds, so that the service leaves those to
// Sorvane while the session is unlocked and switches for the rest. The connection stays open
// while Sorvane runs: when it closes, for whatever reason, the service takes the hotkeys
// back. A service that starts later (or again) is told as soon as its socket appears; nothing
// is polled.
#pragma once

#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <memory>
#include <string>

namespace sorvane {

inline constexpr const char* kKeysServiceSocket = "/run/sorvane-keys/socket";

// Whether the keys service runs, for `sorvane status`: "running", or installed and how to
// turn it on, or "not installed".
std::string keysServiceState();

class KeysServiceLink {
public:
    // SORVANE_KEYS_SOCKET, where set, names another socket (for tests).
    KeysServiceLink();
    ~KeysServiceLink();
    KeysServiceLink(const KeysServiceLink&) = delete;
    KeysServiceLink& operator=(const KeysServiceLink&) = delete;

    // The line to say now, and again to every service that starts later.
    void tell(const std::string& line);
    bool connected() const { return fd_ >= 0; }

private:
    void connectNow();
    void readAnswers();
    void disconnect();
    void watchFolder();

    std::string path_;
    std::string line_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QFileSystemWatcher watcher_;
    bool toldRefusal_ = false;
};

}  // namespace sorvane

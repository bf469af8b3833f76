// SPDX-License-Identifier: MIT
// The service's socket, where a session's Sorvane says which digits it uses and which of its
// hotkeys it holds. Any user may connect; each connection's user is the kernel's word
// (SO_PEERCRED), never the message's. A connection stays open while that Sorvane runs: what
// it said holds until it closes, so a Sorvane that ends or crashes leaves the hotkeys to the
// service again. Each message is one line of at most kMaxReportLength bytes; a longer one,
// or anything after a refusal, closes the connection.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "keys/linux/keys_service.h"

namespace sorvane {

inline constexpr const char* kReportSocketPath = "/run/sorvane-keys/socket";

class ReportSocket {
public:
    // The answer to one line from a user: empty refuses nothing ("ok" is sent), else the
    // reason for the refusal, after which the connection is closed.
    using OnLine = std::function<std::string(int connection, uid_t user, std::string_view line)>;
    // A connection ended: whatever it said no longer holds.
    using OnClose = std::function<void(int connection)>;

    ReportSocket(std::string path, OnLine onLine, OnClose onClose);
    ~ReportSocket();
    ReportSocket(const ReportSocket&) = delete;
    ReportSocket& operator=(const ReportSocket&) = delete;

    bool listening(std::string& why) const;
    void addWatches(std::vector<ISessionRules::Watch>& watches);

    // At most this many connections at once, and this many of one user, so that no user can
    // crowd out another's Sorvane; another is refused.
    static constexpr std::size_t kMaxConnections = 32;
    static constexpr std::size_t kMaxConnectionsPerUser = 4;

private:
    struct Connection {
        uid_t user;
        std::string pending;  // bytes of a line not yet ended
    };
    void accept();
    void readFrom(int fd);
    void closeConnection(int fd);
    static void answer(int fd, const std::string& text);

    std::string path_;
    OnLine onLine_;
    OnClose onClose_;
    int fd_ = -1;
    std::string why_;
    std::map<int, Connection> connections_;
};

}  // namespace sorvane

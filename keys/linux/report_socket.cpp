// SPDX-License-Identifier: MIT
#include "keys/linux/report_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "keys/session_rules.h"

namespace sorvane {

// Listens on a Unix stream socket and passes each complete line a peer sends to onLine_, along
// with the user id the kernel gives for that peer. The constructor either leaves a listening fd_
// or sets why_ and keeps fd_ at -1. The owner polls what addWatches() lists; accept() then fills
// connections_, and readFrom() gathers bytes in a connection's pending text until a newline ends a
// line. Refusals, errors and hang-ups in readFrom() end in closeConnection(), which reports the
// end through onClose_.
ReportSocket::ReportSocket(std::string path, OnLine onLine, OnClose onClose)
    : path_(std::move(path)), onLine_(std::move(onLine)), onClose_(std::move(onClose)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, so a path exactly as long as sun_path is already refused.
    if (path_.size() >= sizeof address.sun_path) {
        why_ = "the socket's path is too long: " + path_;
        return;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        why_ = std::string("no socket: ") + std::generic_category().message(errno);
        return;
    }
    // A socket left by an earlier run of the service. Its folder is the service's own
    // (systemd makes it for the service alone), so nothing else can have put a link there.
    struct stat old {};
    // Only a socket is removed: a file of another kind stays, and bind then fails on it.
    if (lstat(path_.c_str(), &old) == 0 && S_ISSOCK(old.st_mode)) {
        ::unlink(path_.c_str());
    }
    // Every user may connect: who they are is checked on each connection.
    const mode_t mask = umask(0111);
    // bind makes the socket file with mode 0777 less the umask, here 0666; connecting needs write
    // permission on it. The umask belongs to the whole process, so it is put back at once.
    const int bound = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    umask(mask);
    if (bound < 0 || listen(fd_, 8) < 0) {
        why_ = "cannot listen on " + path_ + ": " + std::generic_category().message(errno);
        ::close(fd_);
        fd_ = -1;
    }
}

ReportSocket::~ReportSocket() {
    // onClose_ is not called for connections that end here.
    for (const auto& [fd, connection] : connections_) {
        ::close(fd);
    }
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

bool ReportSocket::listening(std::string& why) const {
    why = why_;
    return fd_ >= 0;
}

void ReportSocket::addWatches(std::vector<ISessionRules::Watch>& watches) {
    if (fd_ < 0) {
        return;
    }
    watches.push_back({fd_, POLLIN, [this] { accept(); }});
    for (const auto& [fd, connection] : connections_) {
        // A plain copy, since a C++17 lambda cannot capture a structured binding.
        const int connectionFd = fd;
        watches.push_back({connectionFd, POLLIN, [this, connectionFd] { readFrom(connectionFd); }});
    }
}

void ReportSocket::answer(int fd, const std::string& text) {
    // A peer that does not read its answers loses them; the service never waits for it.
    const ssize_t written = ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)written;
}

void ReportSocket::accept() {
    for (;;) {
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) < 0 || length != sizeof peer) {
            answer(fd, "refused: who is asking cannot be told\n");
            ::close(fd);
            continue;
        }
        std::size_t ofUser = 0;
        for (const auto& [other, connection] : connections_) {
            ofUser += connection.user == peer.uid ? 1 : 0;
        }
        // Counted before the new one is added: a user with 4 open connections is refused a fifth.
        if (connections_.size() >= kMaxConnections || ofUser >= kMaxConnectionsPerUser) {
            answer(fd, "refused: too many connections\n");
            ::close(fd);
            continue;
        }
        connections_[fd] = Connection{peer.uid, {}};
    }
}

void ReportSocket::readFrom(int fd) {
    // The connection may have been closed after its watch was handed out.
    const auto found = connections_.find(fd);
    if (found == connections_.end()) {
        return;
    }
    char buffer[kMaxReportLength + 1];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (n <= 0) {
        // Closed; a line it did not end is dropped with it.
        closeConnection(fd);
        return;
    }
    std::string& pending = found->second.pending;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end = 0;
    while ((end = pending.find('\n')) != std::string::npos) {
        // `end` counts from 0, so end + 1 is the line's length with its newline, which counts
        // towards the limit.
        if (end + 1 > kMaxReportLength) {
            break;
        }
        const std::string line = pending.substr(0, end + 1);
        pending.erase(0, end + 1);
        // A refusal also drops the lines still waiting in `pending`.
        const std::string refusal = onLine_(fd, found->second.user, line);
        if (!refusal.empty()) {
            answer(fd, "refused: " + refusal + "\n");
            closeConnection(fd);
            return;
        }
        answer(fd, "ok\n");
    }
    if (pending.size() > kMaxReportLength ||
        (end != std::string::npos && end + 1 > kMaxReportLength)) {
        answer(fd, "refused: the message is too long\n");
        closeConnection(fd);
    }
}

void ReportSocket::closeConnection(int fd) {
    // Erasing first makes a second call do nothing, so onClose_ runs once for a connection. By
    // then the descriptor is closed and its number serves only as a key.
    if (connections_.erase(fd) == 0) {
        return;
    }
    ::close(fd);
    onClose_(fd);
}

}  // namespace sorvane

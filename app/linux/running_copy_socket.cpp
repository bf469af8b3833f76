// SPDX-License-Identifier: MIT
#include "app/linux/running_copy_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/process_guard.h"

namespace sorvane {
namespace {

const std::string kSocketFile = std::string(kProcessGuardName) + ".socket";
constexpr std::size_t kLongestRequest = 256;
constexpr std::size_t kLongestAnswer = std::size_t{64} * 1024;
constexpr auto kClientDeadline = std::chrono::milliseconds(2000);

// The socket's address through the open folder descriptor, so that the path is resolved
// through the folder that was checked, not looked up again by name. Short whatever the
// folder's own path: false only if even that would not fit.
bool socketAddress(int folder, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + kSocketFile;
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Milliseconds left until `deadline`, at least 0.
int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on a non-blocking socket until the deadline; false when it passed.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Sends all of `text` before the deadline (the client's side, or the running copy's answer,
// which the socket's buffer takes whole).
bool sendAll(int fd, const std::string& text, std::chrono::steady_clock::time_point deadline) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            // NOLINTNEXTLINE(bugprone-branch-clone): two reasons to try again, the second waits
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                   waitFor(fd, POLLOUT, deadline)) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// A client being served: what it has sent so far, and its deadline.
struct RunningCopyListener::Connection {
    std::string request;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> deadline;
};

RunningCopyListener::RunningCopyListener(Answer answer, const LockEnvironment& env)
    : answer_(std::move(answer)) {
    folder_ = openLockFolder(env);
    if (folder_ < 0) {
        return;
    }
    sockaddr_un address{};
    if (!socketAddress(folder_, address)) {
        return;
    }
    // A socket of this name is left over from a copy that ended: this process holds the guard.
    ::unlinkat(folder_, kSocketFile.c_str(), 0);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        return;
    }
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd_, 16) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { acceptAll(); });
}

RunningCopyListener::~RunningCopyListener() {
    while (!connections_.empty()) {
        drop(connections_.begin()->first);
    }
    delete notifier_;
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlinkat(folder_, kSocketFile.c_str(), 0);
    }
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

void RunningCopyListener::acceptAll() {
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            return;  // none left (EAGAIN), or one that went before it was taken
        }
        if (!peerIsThisUser(client) || connections_.size() >= kMaxConnections) {
            ::close(client);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->notifier = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
        QObject::connect(connection->notifier.get(), &QSocketNotifier::activated,
                         [this, client] { readFrom(client); });
        connection->deadline = std::make_unique<QTimer>();
        connection->deadline->setSingleShot(true);
        QObject::connect(connection->deadline.get(), &QTimer::timeout,
                         [this, client] { drop(client); });
        connection->deadline->start(kDeadlineMs);
        connections_.emplace(client, std::move(connection));
    }
}

void RunningCopyListener::readFrom(int client) {
    const auto found = connections_.find(client);
    if (found == connections_.end()) {
        return;
    }
    std::string& request = found->second->request;
    char buffer[kLongestRequest];
    for (;;) {
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;  // more later, before the deadline
        }
        if (n <= 0) {
            drop(client);  // gone, or closed its side without a whole request
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
        const std::size_t end = request.find('\n');
        if (end != std::string::npos) {
            request.resize(end);
            // The answer is a few lines, which the socket's buffer takes at once; a client
            // that does not read them is not waited for.
            const std::string answer = answer_(request);
            sendAll(client, answer, std::chrono::steady_clock::now());
            drop(client);
            return;
        }
        if (request.size() >= kLongestRequest) {
            drop(client);
            return;
        }
    }
}

void RunningCopyListener::drop(int client) {
    const auto found = connections_.find(client);
    if (found == connections_.end()) {
        return;
    }
    // The notifier goes before its descriptor is closed, and outside its own signal: the
    // deleteLater of a QObject whose signal is running.
    found->second->notifier->setEnabled(false);
    found->second->deadline->stop();
    found->second->notifier.release()->deleteLater();
    found->second->deadline.release()->deleteLater();
    connections_.erase(found);
    ::close(client);
}

RunningCopyReply askRunningCopy(const std::string& request, const LockEnvironment& env) {
    RunningCopyReply reply;
    const auto deadline = std::chrono::steady_clock::now() + kClientDeadline;
    const int folder = openLockFolder(env);
    if (folder < 0) {
        return reply;
    }
    sockaddr_un address{};
    const int fd = socketAddress(folder, address)
                       ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)
                       : -1;
    if (fd >= 0) {
        // A full backlog (EAGAIN) is a copy busy with other clients: tried again until the
        // deadline.
        int connected = -1;
        while ((connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                      sizeof(address))) != 0 &&
               (errno == EINTR || errno == EAGAIN) && remainingMs(deadline) > 0) {
            if (errno == EAGAIN) {
                ::poll(nullptr, 0, 20);
            }
        }
        if (connected == 0 && peerIsThisUser(fd)) {
            // Someone listens: from here on, anything short of a whole answer is no answer.
            reply.kind = RunningCopyReply::Kind::NoAnswer;
            if (sendAll(fd, request + "\n", deadline)) {
                ::shutdown(fd, SHUT_WR);
                std::string text;
                char buffer[4096];
                bool ended = false;
                while (!ended && text.size() <= kLongestAnswer) {
                    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
                    if (n > 0) {
                        text.append(buffer, static_cast<std::size_t>(n));
                    } else if (n == 0) {
                        ended = true;
                    } else if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                                  waitFor(fd, POLLIN, deadline))) {
                        continue;
                    } else {
                        break;
                    }
                }
                // Every answer is whole lines: one cut short is no answer either.
                if (ended && !text.empty() && text.back() == '\n') {
                    reply.kind = RunningCopyReply::Kind::Answered;
                    reply.text = std::move(text);
                }
            }
        }
        ::close(fd);
    }
    ::close(folder);
    return reply;
}

}  // namespace sorvane

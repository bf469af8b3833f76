// SPDX-License-Identifier: MIT
#include "app/linux/running_copy_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include "app/process_guard.h"

namespace sorvane {
namespace {

const std::string kSocketFile = std::string(kProcessGuardName) + ".socket";
constexpr std::size_t kLongestRequest = 256;
constexpr std::size_t kLongestAnswer = std::size_t{64} * 1024;

// The socket's address through the open folder descriptor, so that the path is resolved
// through the folder that was checked, not looked up again by name.
sockaddr_un socketAddress(int folder) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + kSocketFile;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void setTimeouts(int fd, long milliseconds) {
    const timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the peer closes its side, a line ends (when `line`), the limit or a timeout.
std::string readUpTo(int fd, std::size_t limit, bool line) {
    std::string text;
    char buffer[1024];
    while (text.size() < limit) {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (line && text.find('\n') != std::string::npos) {
            break;
        }
    }
    return text;
}

}  // namespace

RunningCopyListener::RunningCopyListener(Answer answer, const LockEnvironment& env)
    : answer_(std::move(answer)) {
    folder_ = openLockFolder(env);
    if (folder_ < 0) {
        return;
    }
    const sockaddr_un address = socketAddress(folder_);
    // A socket of this name is left over from a copy that ended: this process holds the guard.
    ::unlinkat(folder_, kSocketFile.c_str(), 0);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        return;
    }
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd_, 8) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { serveOne(); });
}

RunningCopyListener::~RunningCopyListener() {
    delete notifier_;
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlinkat(folder_, kSocketFile.c_str(), 0);
    }
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

void RunningCopyListener::serveOne() {
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    // A request comes at once from a copy that is starting; one that does not is not waited
    // for long, since the user interface waits meanwhile.
    setTimeouts(client, 500);
    if (peerIsThisUser(client)) {
        std::string request = readUpTo(client, kLongestRequest, true);
        const std::size_t end = request.find('\n');
        if (end != std::string::npos) {
            request.resize(end);
            writeAll(client, answer_(request));
        }
    }
    ::close(client);
}

std::optional<std::string> askRunningCopy(const std::string& request, const LockEnvironment& env) {
    const int folder = openLockFolder(env);
    if (folder < 0) {
        return std::nullopt;
    }
    const sockaddr_un address = socketAddress(folder);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::optional<std::string> answer;
    if (fd >= 0) {
        setTimeouts(fd, 2000);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
            peerIsThisUser(fd) && writeAll(fd, request + "\n")) {
            ::shutdown(fd, SHUT_WR);
            answer = readUpTo(fd, kLongestAnswer, false);
        }
        ::close(fd);
    }
    ::close(folder);
    return answer;
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "app/linux/keys_service_link.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/linux/log_categories.h"

namespace sorvane {
namespace {

// Delivers one line of text to a local service over a Unix stream socket, and reports separately
// whether that service runs. tell() stores the line and connectNow() sends it first on each new
// connection; a change in the watched folder leads back to connectNow(), so a service that starts
// later hears the same line. An open fd_ means that a line was handed over, and a failed send or
// the end of the stream closes it through disconnect(). keysServiceState() shares none of this: it
// opens a connection of its own and closes it again.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The socket's folder belongs to the system (root, or the service's own user), and no one
// else may write in it: then whatever listens there is the service.
bool trustedFolder(const std::string& folder, uid_t peer) {
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (info.st_uid == 0 || info.st_uid == peer);
}

std::string socketPath() {
    const char* path = std::getenv("SORVANE_KEYS_SOCKET");
    return path != nullptr && *path != '\0' ? path : kKeysServiceSocket;
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

}  // namespace

std::string keysServiceState() {
    const std::string path = socketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because size() + 1 bytes are copied: with Linux's 108-byte sun_path, 107
    // characters still fit beside the final null.
    if (path.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ucred peer{};
        socklen_t length = sizeof peer;
        // The order matters: the peer's credentials exist only after connect(), and the folder
        // check needs the uid they give.
        const bool answers =
            fd >= 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
            trustedFolder(folderOf(path), peer.uid);
        if (fd >= 0) {
            ::close(fd);
        }
        if (answers) {
            return "running (Ctrl+Alt+digit also switches at the lock screen and the login "
                   "screen)";
        }
    }
    const char* const unitFolders[] = {"/etc/systemd/system", "/usr/local/lib/systemd/system",
                                       "/usr/lib/systemd/system", "/lib/systemd/system"};
    // The first folder that holds the unit decides the answer; the later ones are not looked at.
    for (const char* folder : unitFolders) {
        if (!exists(std::string(folder) + "/sorvane-keys.service")) {
            continue;
        }
        if (exists("/etc/systemd/system/multi-user.target.wants/sorvane-keys.service")) {
            return "turned on, but not running (see: systemctl status sorvane-keys.service)";
        }
        return "off (to switch from the lock screen and the login screen too: sudo systemctl "
               "enable --now sorvane-keys.service)";
    }
    return "not installed";
}

KeysServiceLink::KeysServiceLink() {
    path_ = socketPath();
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_, [this] {
        // The watch moves before the attempt to connect: a socket made between the two steps then
        // still raises a change, which the other order would miss.
        watchFolder();
        connectNow();
    });
    watchFolder();
}

KeysServiceLink::~KeysServiceLink() {
    disconnect();
}

void KeysServiceLink::watchFolder() {
    // The socket's folder, or its parent until the folder is made.
    const std::string folder = folderOf(path_);
    // For /run/sorvane-keys/socket this is /run/sorvane-keys, or /run while that folder is
    // missing.
    const QString wanted =
        QString::fromStdString(::access(folder.c_str(), F_OK) == 0 ? folder : folderOf(folder));
    if (!watcher_.directories().contains(wanted)) {
        if (!watcher_.directories().isEmpty()) {
            watcher_.removePaths(watcher_.directories());
        }
        watcher_.addPath(wanted);
    }
}

void KeysServiceLink::tell(const std::string& line) {
    line_ = line;
    // connectNow() sends line_ itself, so returning here keeps the line from going out twice.
    if (fd_ < 0) {
        connectNow();
        return;
    }
    // A partial send counts as a failure too: the new connection starts again with the whole line.
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
    // program.
    if (::send(fd_, line_.data(), line_.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(line_.size())) {
        disconnect();
        connectNow();
    }
}

void KeysServiceLink::connectNow() {
    if (fd_ >= 0 || line_.empty() || ::access(path_.c_str(), F_OK) != 0) {
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.size() >= sizeof address.sun_path) {
        return;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    // The socket is non-blocking, so a full backlog fails at once instead of holding up the UI
    // thread; the next tell() or folder change tries again.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        !trustedFolder(folderOf(path_), peer.uid)) {
        ::close(fd);
        return;
    }
    if (::send(fd, line_.data(), line_.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(line_.size())) {
        ::close(fd);
        return;
    }
    // Set only after the whole line was sent, so connected() stays false for an attempt that
    // failed halfway.
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readAnswers(); });
    qCDebug(lcApp, "told the keys service: %s", line_.substr(0, line_.size() - 1).c_str());
}

void KeysServiceLink::readAnswers() {
    char buffer[256];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
        const std::string answer(buffer, static_cast<std::size_t>(n));
        if (answer.rfind("refused", 0) == 0 && !toldRefusal_) {
            toldRefusal_ = true;
            qCWarning(lcApp, "the keys service %s", answer.substr(0, answer.find('\n')).c_str());
        }
        return;
    }
    // Only a read with nothing waiting keeps the connection; n == 0, the end of the stream, goes
    // on to disconnect().
    if (n < 0 && errno == EAGAIN) {
        return;
    }
    // The service ended (or refused): it is told again when it starts anew.
    disconnect();
}

void KeysServiceLink::disconnect() {
    // The notifier goes before its descriptor is closed, or it would watch a number that another
    // file may get next.
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The settings file on Linux: read through a descriptor that is checked to be a regular file,
// replaced through a file made with O_CREAT|O_EXCL|O_NOFOLLOW, fsync'd, renamed over the
// target and made durable with an fsync of its folder.
#include "hotkeys/settings_file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sorvane {

namespace {

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Closes a descriptor when its scope ends, unless it was closed (and checked) before.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // The result of close(2): a write may only report its failure here (NFS, a full disk).
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a save changes: the path itself, or, when it is a symbolic link (a settings
// file kept in a dotfiles folder), the file that the chain of links ends at.
bool followLinks(std::string path, std::string& target, int& error) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            target = path;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const std::string link(buffer, static_cast<std::size_t>(length));
        path = link.front() == '/' ? link : folderOf(path) + "/" + link;
    }
    error = ELOOP;
    return false;
}

// An unpredictable name beside the target, so that nobody can make it first.
std::string freshName(const std::string& target) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[12] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // getrandom cannot fail for so few bytes once the system has started; O_EXCL keeps
        // even a guessed name safe.
        for (unsigned char& byte : random) {
            byte = static_cast<unsigned char>(std::rand());
        }
    }
    std::string name = target + ".";
    for (const unsigned char byte : random) {
        name += alphabet[byte % (sizeof alphabet - 1)];
    }
    return name + ".tmp";
}

bool writeAll(int fd, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

SettingsFileRead readSettingsFile(const std::string& path) {
    SettingsFileRead result;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return result;
        }
        result.status = SettingsFileRead::Status::Failed;
        result.reason = errnoText(errno);
        return result;
    }
    result.status = SettingsFileRead::Status::Failed;
    if (!S_ISREG(status.st_mode)) {
        result.reason = kNotARegularFile;
        return result;
    }
    // O_NONBLOCK: should a FIFO take the file's place after the check, the open does not wait
    // for a writer; the check of the open descriptor then refuses it.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        result.reason = errnoText(errno);
        return result;
    }
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        result.reason = kNotARegularFile;
        return result;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxSettingsFileSize) {
        result.reason = kTooLargeFile;
        return result;
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.reason = errnoText(errno);
            return result;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > kMaxSettingsFileSize) {
            result.reason = kTooLargeFile;
            return result;
        }
    }
    result.status = SettingsFileRead::Status::Read;
    result.content = std::move(content);
    return result;
}

IniWriteResult replaceSettingsFile(const std::string& path, const std::string& content) {
    int error = 0;
    std::string target;
    if (!followLinks(path, target, error)) {
        return writeFailure(errnoText(error));
    }
    const std::string folder = folderOf(target);
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        return writeFailure(made.message());
    }

    struct stat status {};
    bool exists = false;
    if (::lstat(target.c_str(), &status) == 0) {
        exists = true;
        if (!S_ISREG(status.st_mode)) {
            return writeFailure(kNotARegularFile);
        }
        // No write bit at all is the user's "leave it alone", even for root, who could
        // write it anyway.
        if ((status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
            return writeFailure(kReadOnlyFile);
        }
    } else if (errno != ENOENT) {
        return writeFailure(errnoText(errno));
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = freshName(target);
        // A new file starts with the umask's bits, as any file the user makes; an existing
        // one keeps its own, set below.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            return writeFailure(errnoText(errno));
        }
    }
    if (fd < 0) {
        return writeFailure(errnoText(EEXIST));
    }
    Descriptor file(fd);
    int failed = 0;
    if (exists && ::fchmod(file.get(), status.st_mode & 07777) != 0) {
        failed = errno;
    }
    if (failed == 0 && !writeAll(file.get(), content)) {
        failed = errno;
    }
    if (failed == 0 && ::fsync(file.get()) != 0) {
        failed = errno;
    }
    if (file.close() != 0 && failed == 0) {
        failed = errno;
    }
    if (failed == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        failed = errno;
    }
    if (failed != 0) {
        ::unlink(temporary.c_str());
        return writeFailure(errnoText(failed));
    }
    // The rename itself is only on disk once the folder is.
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        ::fsync(directory.get());
    }
    return {};
}

}  // namespace sorvane

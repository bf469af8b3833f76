// SPDX-License-Identifier: MIT
#include "app/linux/lock_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace sorvane {
namespace {

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

bool isAbsolute(const std::optional<std::string>& path) {
    return path && !path->empty() && path->front() == '/';
}

// Why a folder is not usable, for the user; empty when it is.
std::string unusable(const std::string& path, const struct stat& info, uid_t uid) {
    if (!S_ISDIR(info.st_mode)) {
        return path + " is not a folder";
    }
    if (info.st_uid != uid) {
        return path + " belongs to another user";
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return path + " is open to other users";
    }
    return {};
}

// Opening first and checking the open descriptor (rather than lstat then open) leaves no gap
// in which the folder could be swapped for another between the check and its use. O_NOFOLLOW
// refuses a symlink in the folder's place, as lstat would.
int openPrivateFolder(const std::string& path, uid_t uid, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;  // before lstat, which may change it
        if (why != nullptr) {
            struct stat info = {};
            if (error == ENOTDIR && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
                *why = path + " is a symbolic link";
            } else if (error == ENOTDIR) {
                *why = path + " is not a folder";
            } else {
                *why = path + ": " + std::generic_category().message(error);
            }
        }
        return -1;
    }
    struct stat info = {};
    std::string problem = ::fstat(fd, &info) == 0
                              ? unusable(path, info, uid)
                              : path + ": " + std::generic_category().message(errno);
    if (!problem.empty()) {
        if (why != nullptr) {
            *why = std::move(problem);
        }
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    std::string host(name);
    for (char& c : host) {
        if (c == '/') {
            c = '_';
        }
    }
    return host;
}

}  // namespace

LockEnvironment LockEnvironment::fromProcess() {
    return LockEnvironment{environmentValue("XDG_RUNTIME_DIR"), environmentValue("XDG_CACHE_HOME"),
                           environmentValue("HOME"), ::getuid(), hostName()};
}

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path == "/" ? std::string() : path;
}

std::string cacheFolder(const LockEnvironment& env) {
    if (isAbsolute(env.cacheHome)) {
        return withoutTrailingSlashes(*env.cacheHome);
    }
    if (isAbsolute(env.home)) {
        return withoutTrailingSlashes(*env.home) + "/.cache";
    }
    return {};
}

}  // namespace

std::string fallbackLockFolder(const LockEnvironment& env) {
    if (!isAbsolute(env.cacheHome) && !isAbsolute(env.home)) {
        return {};
    }
    return cacheFolder(env) + "/sorvane-" +
           (env.host.empty() ? std::string("localhost") : env.host);
}

int openLockFolder(const LockEnvironment& env, std::string* why) {
    std::string runtimeProblem = "$XDG_RUNTIME_DIR is not set";
    if (isAbsolute(env.runtimeDir)) {
        const int fd = openPrivateFolder(*env.runtimeDir, env.uid, &runtimeProblem);
        if (fd >= 0) {
            return fd;
        }
    } else if (env.runtimeDir) {
        runtimeProblem = "$XDG_RUNTIME_DIR is not an absolute path";
    }
    const std::string fallback = fallbackLockFolder(env);
    if (fallback.empty()) {
        if (why != nullptr) {
            *why = runtimeProblem + ", and neither $XDG_CACHE_HOME nor $HOME is set";
        }
        return -1;
    }
    // The cache folder is made as the XDG rules ask, private; one that exists is the user's
    // own business. A folder of the lock folder's name that someone else made first is refused
    // by the check below, whatever mkdir said.
    const std::string cache = fallback.substr(0, fallback.rfind('/'));
    if (!cache.empty()) {
        ::mkdir(cache.c_str(), 0700);
    }
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why != nullptr) {
            *why = runtimeProblem + ", and " + fallback +
                   " cannot be made: " + std::generic_category().message(errno);
        }
        return -1;
    }
    std::string fallbackProblem;
    const int fd = openPrivateFolder(fallback, env.uid, &fallbackProblem);
    if (fd < 0 && why != nullptr) {
        *why = runtimeProblem + ", and " + fallbackProblem;
    }
    return fd;
}

}  // namespace sorvane

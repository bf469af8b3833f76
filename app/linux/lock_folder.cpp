// SPDX-License-Identifier: MIT
#include "app/linux/lock_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

// Opening first and checking the open descriptor (rather than lstat then open) leaves no gap
// in which the folder could be swapped for another between the check and its use. O_NOFOLLOW
// refuses a symlink in the folder's place, as lstat would.
int openPrivateFolder(const std::string& path, uid_t uid) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info = {};
    const bool usable = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
                        (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    if (!usable) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

LockEnvironment LockEnvironment::fromProcess() {
    return LockEnvironment{environmentValue("XDG_RUNTIME_DIR"), environmentValue("TMPDIR"),
                           ::getuid()};
}

std::string fallbackLockFolder(const LockEnvironment& env) {
    std::string tmp = isAbsolute(env.tmpDir) ? *env.tmpDir : std::string("/tmp");
    while (tmp.size() > 1 && tmp.back() == '/') {
        tmp.pop_back();
    }
    if (tmp == "/") {
        tmp.clear();
    }
    return tmp + "/sorvane-" + std::to_string(env.uid);
}

int openLockFolder(const LockEnvironment& env) {
    if (isAbsolute(env.runtimeDir)) {
        const int fd = openPrivateFolder(*env.runtimeDir, env.uid);
        if (fd >= 0) {
            return fd;
        }
    }
    // A folder of the same name that someone else made first is refused by the check below,
    // whatever mkdir said.
    const std::string fallback = fallbackLockFolder(env);
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    return openPrivateFolder(fallback, env.uid);
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The folder where this user's instance locks live, chosen so that no other local user can
// create, replace or remove a lock file in it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace sorvane {

// What the choice of folder depends on. Taken from the process by default; tests give their own.
struct LockEnvironment {
    std::optional<std::string> runtimeDir;  // $XDG_RUNTIME_DIR
    std::optional<std::string> tmpDir;      // $TMPDIR
    uid_t uid = 0;

    static LockEnvironment fromProcess();
};

// The per-user fallback folder under the temporary folder: "<tmp>/sorvane-<uid>".
std::string fallbackLockFolder(const LockEnvironment& env);

// Opens the lock folder and returns its descriptor (O_DIRECTORY, close-on-exec), or -1 when no
// usable folder can be had. $XDG_RUNTIME_DIR is used when it is usable, else the fallback
// folder, which is created when missing. Usable means: an absolute path to a real directory
// (not a symlink) owned by the user, with no access at all for group and others.
int openLockFolder(const LockEnvironment& env);

}  // namespace sorvane

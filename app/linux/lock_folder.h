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
    std::optional<std::string> cacheHome;   // $XDG_CACHE_HOME
    std::optional<std::string> home;        // $HOME
    uid_t uid = 0;
    std::string host;  // this computer's name: a home folder may be shared between computers

    static LockEnvironment fromProcess();
};

// The fallback folder, in the user's own cache folder ($XDG_CACHE_HOME, else ~/.cache):
// "<cache>/sorvane-<host>". Not under the temporary folder, where another user could make a
// folder of that name first and so switch the single-copy guard off. Empty when neither
// $XDG_CACHE_HOME nor $HOME is an absolute path.
std::string fallbackLockFolder(const LockEnvironment& env);

// Opens the lock folder and returns its descriptor (O_DIRECTORY, close-on-exec), or -1 when no
// usable folder can be had, with the reason in `why` (for the user: "<path> belongs to another
// user"). $XDG_RUNTIME_DIR is used when it is usable, else the fallback folder, which is
// created when missing (the cache folder too). Usable means: an absolute path to a real
// directory (not a symlink) owned by the user, with no access at all for group and others.
int openLockFolder(const LockEnvironment& env, std::string* why = nullptr);

}  // namespace sorvane

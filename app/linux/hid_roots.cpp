// SPDX-License-Identifier: MIT
#include "app/linux/hid_roots.h"

#include <cstdlib>

namespace sorvane {
namespace {

// Builds both root paths from the environment on each call; an unset or empty variable falls back
// to its default, independently of the other.
std::filesystem::path fromEnvironment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
}

}  // namespace

HidRoots linuxHidRoots() {
    return {fromEnvironment("SORVANE_TEST_SYS_ROOT", "/sys"),
            fromEnvironment("SORVANE_TEST_DEV_ROOT", "/dev")};
}

}  // namespace sorvane

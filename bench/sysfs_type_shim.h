// SPDX-License-Identifier: MIT
// libudev accepts a device folder only when the file system under it says it is sysfs. A
// fixture tree lives on an ordinary file system, so inside the benchmark (and only there) the
// statfs calls that look at the fixture's file system answer "sysfs" instead. Nothing else
// about the calls changes: the real call is made and only the type field is rewritten.
#pragma once

#include <filesystem>

namespace sorvane::bench {

// From now on a statfs answer for the file system that holds `fixtureRoot` reads as sysfs.
void reportAsSysfs(const std::filesystem::path& fixtureRoot);

}  // namespace sorvane::bench

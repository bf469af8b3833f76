// SPDX-License-Identifier: MIT
// Where the hidraw layer looks for sysfs and the device nodes: /sys and /dev. For tests only,
// SORVANE_TEST_SYS_ROOT and SORVANE_TEST_DEV_ROOT point them at a fixture tree, so that the
// real program can be run against a switch played by a pseudo-terminal.
#pragma once

#include <filesystem>

namespace sorvane {

struct HidRoots {
    std::filesystem::path sys;
    std::filesystem::path dev;
};

HidRoots linuxHidRoots();

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Fixture sysfs trees for the benchmarks, in the shape that libudev also accepts, and a
// private mount namespace in which such a tree is /sys (and a folder of links is /dev), so
// that a program that only knows the real paths, such as hidapi, reads the fixture.
#pragma once

#include <filesystem>

namespace sorvane::bench {

// Adds what libudev needs besides what our own layer reads: a "subsystem" link on every device
// above each hidraw node and the DEVTYPE of the USB interface and device. Without them libudev
// finds no HID parent and hidapi would list nothing.
void addUdevShape(const std::filesystem::path& sysRoot);

// Enters a private mount namespace (this process and its later children only) and mounts
// `sysRoot` over /sys. Needs root. Throws std::runtime_error on failure.
void mountOverSys(const std::filesystem::path& sysRoot);

// While it lives, /dev is a folder that links every entry of the real /dev, so that
// <devRoot>/hidrawN entries (links to pseudo-terminals) appear as /dev/hidrawN beside them.
// Make it after mountOverSys. The real /dev stays reachable, read-only, in a folder of its
// own outside every fixture tree, so that no clean-up of a tree can ever reach into it.
class PrivateDev {
public:
    explicit PrivateDev(const std::filesystem::path& devRoot);
    ~PrivateDev();  // unmounts the real /dev's second place and removes its empty folder
    PrivateDev(const PrivateDev&) = delete;
    PrivateDev& operator=(const PrivateDev&) = delete;

private:
    std::filesystem::path realDev_;
};

}  // namespace sorvane::bench

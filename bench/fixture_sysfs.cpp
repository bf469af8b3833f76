// SPDX-License-Identifier: MIT
#include "bench/fixture_sysfs.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace sorvane::bench {

namespace fs = std::filesystem;

namespace {

// Reshapes a fixture tree into what libudev expects, then puts it in place of the real system
// folders by bind mounts. The tree must be complete before it is mounted, and the /dev replacement
// relies on the private namespace that mountOverSys enters, since its own mounts would otherwise
// be made in the caller's namespace. Failed system calls end in an exception that carries the
// errno text.
void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::generic_category().message(errno));
}

// The link target is relative, so it still resolves once the tree is bind-mounted at another path.
// An existing link is removed first because create_symlink throws when the name is taken.
void linkSubsystem(const fs::path& device, const fs::path& subsystem) {
    std::error_code ignored;
    fs::create_directories(subsystem, ignored);
    fs::remove(device / "subsystem", ignored);
    fs::create_symlink(fs::relative(subsystem, device), device / "subsystem");
}

void appendUevent(const fs::path& device, const std::string& line) {
    std::ofstream(device / "uevent", std::ios::app) << line << '\n';
}

}  // namespace

void addUdevShape(const fs::path& sysRoot) {
    const fs::path hidraws = sysRoot / "class" / "hidraw";
    for (const auto& entry : fs::directory_iterator(hidraws)) {
        const fs::path node = fs::canonical(entry.path());
        linkSubsystem(node, hidraws);
        const fs::path hidDevice = fs::canonical(node / "device");
        linkSubsystem(hidDevice, sysRoot / "bus" / "hid");
        const fs::path usbInterface = hidDevice.parent_path();
        // A HID device whose parent has no interface number is not below a USB interface, so it
        // gets only the two links above.
        if (!fs::exists(usbInterface / "bInterfaceNumber")) {
            continue;
        }
        const fs::path usbDevice = usbInterface.parent_path();
        if (!fs::exists(usbInterface / "subsystem")) {
            linkSubsystem(usbInterface, sysRoot / "bus" / "usb");
            appendUevent(usbInterface, "DEVTYPE=usb_interface");
        }
        // Two interfaces of one USB device share this parent. The link made for the first stops
        // the second from appending DEVTYPE again.
        if (!fs::exists(usbDevice / "subsystem")) {
            linkSubsystem(usbDevice, sysRoot / "bus" / "usb");
            appendUevent(usbDevice, "DEVTYPE=usb_device");
        }
    }
}

void mountOverSys(const fs::path& sysRoot) {
    if (::unshare(CLONE_NEWNS) != 0) {
        fail("unshare(CLONE_NEWNS)");
    }
    // Nothing mounted here may reach the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        fail("making mounts private");
    }
    if (::mount(sysRoot.c_str(), "/sys", nullptr, MS_BIND, nullptr) != 0) {
        fail("mounting the fixture on /sys");
    }
}

PrivateDev::PrivateDev(const fs::path& devRoot) {
    char folder[] = "/tmp/sorvane-bench-real-dev-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        fail("a folder for the real /dev");
    }
    realDev_ = folder;
    // This has to come before the mount over /dev, which hides the real entries. MS_REC brings
    // along mounts below it, such as /dev/pts.
    if (::mount("/dev", folder, nullptr, MS_BIND | MS_REC, nullptr) != 0) {
        fail("keeping the real /dev");
    }
    ::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    for (const auto& entry : fs::directory_iterator(realDev_)) {
        const fs::path name = entry.path().filename();
        // symlink_status does not follow links, so even a dangling link in devRoot counts as
        // present and wins over the real entry of that name.
        if (!fs::exists(fs::symlink_status(devRoot / name))) {
            fs::create_symlink(entry.path(), devRoot / name);
        }
    }
    if (::mount(devRoot.c_str(), "/dev", nullptr, MS_BIND, nullptr) != 0) {
        fail("mounting the fixture on /dev");
    }
}

PrivateDev::~PrivateDev() {
    ::umount2("/dev", MNT_DETACH);
    if (::umount2(realDev_.c_str(), MNT_DETACH) == 0) {
        ::rmdir(realDev_.c_str());  // empty once unmounted; never removed recursively
    }
}

}  // namespace sorvane::bench

// SPDX-License-Identifier: MIT
#include "device/linux/hidraw_access.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "device/linux/hid_device_path.h"
#include "device/linux/hidraw_device.h"
#include "device/linux/hidraw_device_set.h"
#include "device/linux/hidraw_listing.h"
#include "device/linux/hidraw_node.h"
#include "device/linux/utf16_text.h"

namespace sorvane {
namespace {

// The area of this layer's diagnostics; the program files them under sorvane.device.
constexpr std::string_view kArea = "device";

void debug(const std::string& text) {
    diagnose(kArea, Severity::Debug, text);
}

// ASCII-only folding that does not depend on the locale. The four-iterator form of std::equal also
// compares lengths, so a path that is merely a prefix of the other does not match.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

// Turns an optional sysfs text into the UTF-16 the interface returns. `out` is emptied first, so a
// device without the string and a text that cannot be converted both leave it empty with a false
// result.
bool deviceString(const std::optional<std::string>& text, std::u16string& out) {
    out.clear();
    if (!text) {
        return false;
    }
    auto converted = hidStringFromUtf8(*text);
    if (!converted) {
        return false;
    }
    out = std::move(*converted);
    return true;
}

}  // namespace

// What a handle stands for: the open node, and the device's identity as sysfs gave it when
// the handle was opened.
struct HidrawAccess::OpenHandle {
    std::unique_ptr<HidrawDevice> io;
    HidrawNodeInfo identity;

    // Ends a read that is blocked on this node while other holders may still keep the object
    // alive.
    void interrupt() { io->interrupt(); }
};

HidrawAccess::HidrawAccess(std::filesystem::path sysRoot, std::filesystem::path devRoot,
                           PermissionNotice notice)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)), notice_(notice) {}

// The handle table interrupts the devices still open.
HidrawAccess::~HidrawAccess() = default;

HidGuid HidrawAccess::hidGuid() {
    return hidInterfaceClassGuid();
}

// Null means the scan itself failed, which callers can tell from a non-null set with no entries.
// Entries without a path are kept and show up in the log as having unknown ids.
std::unique_ptr<IHidDeviceSet> HidrawAccess::presentInterfaces() {
    std::unique_ptr<HidrawDeviceSet> set = HidrawDeviceSet::scan(sysRoot_);
    if (!set) {
        debug("hidraw scan: " + (sysRoot_ / "class" / "hidraw").string() + " cannot be read");
        return nullptr;
    }
    std::string text = "hidraw scan: " + std::to_string(set->paths().size()) + " interface(s)";
    for (const std::optional<std::string>& path : set->paths()) {
        text += "\n  " + path.value_or("(HID ids unknown)");
    }
    debug(text);
    return set;
}

HidHandle HidrawAccess::open(const std::string& devicePath) {
    // Set up front so that the two early returns below need no code of their own; later steps
    // replace it with NotPermitted or None.
    setLastOpenError(HidOpenError::Other);
    const auto target = parseHidDevicePath(devicePath);
    if (!target) {
        debug("open " + devicePath + ": not a device path of a hidraw interface");
        return kInvalidHidHandle;
    }
    // Read afresh on each open, because the number in the path may belong to another device by
    // now.
    HidrawNodeInfo identity = readHidrawNode(sysRoot_, target->node);
    const auto current = devicePathOf(identity, target->collection);
    // Rebuilding the path from the current sysfs state and comparing it whole catches a reused
    // number. If the path says vid_2101 on hidraw1 but hidraw1 now reports vendor 1234, the two
    // strings differ and the open is refused.
    if (!current || !sameIgnoringCase(*current, devicePath)) {
        debug("open " + devicePath + ": no present interface has this path now");
        return kInvalidHidHandle;
    }
    // The node name is rebuilt from the number, so nothing from the string reaches the path.
    const std::filesystem::path node = devRoot_ / ("hidraw" + std::to_string(target->node));
    // `identity` is still intact here: the foreign report ids are computed from its descriptor
    // before it is moved into the handle further down.
    auto io = HidrawDevice::open(
        node, reportIdsOfOtherCollections(identity.descriptor, target->collection));
    if (!io) {
        // Copied at once, since building the message and logging it may overwrite errno before the
        // permission test.
        const int error = errno;
        debug("open " + node.string() + ": " + std::generic_category().message(error));
        if (error == EACCES || error == EPERM) {
            setLastOpenError(HidOpenError::NotPermitted);
            if (notice_ == PermissionNotice::Print) {
                tellOnceAboutPermissions(target->node);
            }
        }
        return kInvalidHidHandle;
    }
    setLastOpenError(HidOpenError::None);
    debug("open " + node.string() + ": opened for " + devicePath);
    return handles_.add(
        std::make_shared<OpenHandle>(OpenHandle{std::move(io), std::move(identity)}));
}

HidOpenError HidrawAccess::lastOpenError() {
    const std::lock_guard lock(mutex_);
    return lastOpenError_;
}

// Takes the mutex itself, so it must not be called with `mutex_` held: std::mutex is not
// recursive. open() therefore calls it and tellOnceAboutPermissions() one after the other, each
// locking for itself.
void HidrawAccess::setLastOpenError(HidOpenError error) {
    const std::lock_guard lock(mutex_);
    lastOpenError_ = error;
}

// Works on the string alone, without checking that the node exists. A path that does not parse is
// returned unchanged, so a message built from it still names something.
std::string HidrawAccess::nodeForUser(const std::string& devicePath) {
    const std::optional<HidPathTarget> target = parseHidDevicePath(devicePath);
    if (!target) {
        return devicePath;
    }
    return (devRoot_ / ("hidraw" + std::to_string(target->node))).string();
}

void HidrawAccess::tellOnceAboutPermissions(unsigned node) {
    // The search retries every two seconds and its log is not shown, so the user hears it
    // here, once per node, with what to do about it.
    const std::lock_guard lock(mutex_);
    // insert() reports true just the first time a number is added. The set is not cleared, so a
    // node refused again later stays quiet for the life of this object, even if another device has
    // taken its number.
    if (refusedNodes_.insert(node).second) {
        diagnose(kArea, Severity::Warning,
                 "Sorvane: the switch is at " + devRoot_.string() + "/hidraw" +
                     std::to_string(node) +
                     ", but this user may not open it. Install Sorvane's udev rule and plug "
                     "the switch in again (see Troubleshooting in the README).");
    }
}

void HidrawAccess::close(HidHandle handle) {
    // A reader still inside read() holds its own reference: the descriptor is closed when
    // that read has returned, never under it.
    handles_.close(handle);
}

// Answers from the identity stored at open, so it touches neither sysfs nor the device. `out` is
// left as it was on failure, and the version is 0 when no USB device supplied one.
bool HidrawAccess::attributes(HidHandle handle, HidAttributes& out) {
    const auto open = handles_.find(handle);
    if (!open || !open->identity.ids) {
        return false;
    }
    out.vendorId = open->identity.ids->vendorId;
    out.productId = open->identity.ids->productId;
    out.versionNumber = open->identity.bcdDevice;
    return true;
}

bool HidrawAccess::manufacturerString(HidHandle handle, std::u16string& out) {
    const auto open = handles_.find(handle);
    if (!open) {
        out.clear();
        return false;
    }
    return deviceString(open->identity.manufacturer, out);
}

bool HidrawAccess::productString(HidHandle handle, std::u16string& out) {
    const auto open = handles_.find(handle);
    if (!open) {
        out.clear();
        return false;
    }
    return deviceString(open->identity.product, out);
}

// `open` holds a reference for the length of the call, so a close() from another thread cannot
// destroy the device under the write. An unknown handle gives false with `written` at 0.
bool HidrawAccess::write(HidHandle handle, const std::uint8_t* report, std::size_t length,
                         std::uint32_t& written) {
    written = 0;
    const auto open = handles_.find(handle);
    return open && open->io->write(report, length, written);
}

// Can block without limit inside the device's read(); close() from another thread is what ends it
// early, with false and `bytesRead` at 0.
bool HidrawAccess::read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
                        std::uint32_t& bytesRead) {
    bytesRead = 0;
    const auto open = handles_.find(handle);
    return open && open->io->read(buffer, capacity, bytesRead);
}

}  // namespace sorvane

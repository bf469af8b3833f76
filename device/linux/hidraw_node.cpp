// SPDX-License-Identifier: MIT
#include "device/linux/hidraw_node.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <span>

#include "device/linux/sysfs_file.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;

// Node numbers the kernel hands out fit easily; more digits than this is not a node.
constexpr std::size_t kMaxNodeDigits = 9;

// A missing file, malformed text and a value above `max` all come back as nothing, so callers can
// narrow the result to the width they passed as the limit.
std::optional<std::uint32_t> readHex(const fs::path& path, std::uint32_t max) {
    const auto text = readSysfsFile(path);
    return text ? parseHexAttribute(*text, max) : std::nullopt;
}

std::optional<std::string> readText(const fs::path& path) {
    auto text = readSysfsFile(path);
    if (text) {
        text->resize(withoutTrailingNewline(*text).size());
    }
    return text;
}

class DirectoryStream {
public:
    // `dir_` is declared before `openError_` and so initialised first; errno is read right after
    // opendir() has set it. Swapping the two members would break this.
    explicit DirectoryStream(const fs::path& path)
        : dir_(::opendir(path.c_str())), openError_(dir_ == nullptr ? errno : 0) {}
    ~DirectoryStream() {
        if (dir_ != nullptr) {
            ::closedir(dir_);
        }
    }
    // A copy would close the same stream twice.
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    DIR* get() const { return dir_; }
    int openError() const { return openError_; }

private:
    DIR* dir_;
    int openError_;
};

}  // namespace

std::optional<unsigned> parseHidrawNodeName(std::string_view name) {
    constexpr std::string_view kPrefix = "hidraw";
    if (!name.starts_with(kPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(kPrefix.size());
    // No leading zero: each node has exactly one name.
    if (digits.empty() || digits.size() > kMaxNodeDigits ||
        (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned, so the loop below cannot
    // overflow.
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::optional<HidIds> parseHidIdFromUevent(std::string_view uevent) {
    constexpr std::string_view kKey = "HID_ID=";
    while (!uevent.empty()) {
        const std::size_t end = std::min(uevent.find('\n'), uevent.size());
        const std::string_view line = uevent.substr(0, end);
        // The last line may lack a line feed. Then `end` equals the size and `end + 1` would lie
        // past it, so the removal is capped and the loop ends on an empty view.
        uevent.remove_prefix(std::min(end + 1, uevent.size()));
        if (!line.starts_with(kKey)) {
            continue;
        }
        // bus:vendor:product, printed by the kernel as %04X:%08X:%08X.
        std::string_view rest = line.substr(kKey.size());
        std::string_view fields[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t colon = rest.find(':');
            // The first two fields must be followed by a colon and the third must not.
            // "0003:00002101" fails at the second field, and a fourth field fails at the third.
            if ((i < 2) != (colon != std::string_view::npos)) {
                return std::nullopt;
            }
            fields[i] = rest.substr(0, colon);
            rest = i < 2 ? rest.substr(colon + 1) : std::string_view{};
            // Checked here so that each field is one to eight characters with no space at either
            // end before it is parsed as a number.
            if (fields[i].empty() || fields[i].size() > 8 || fields[i].front() == ' ' ||
                fields[i].back() == ' ') {
                return std::nullopt;
            }
        }
        // The bus is not returned, but a line whose bus is not a number is still refused as
        // malformed.
        const auto bus = parseHexAttribute(fields[0]);
        const auto vendor = parseHexAttribute(fields[1], 0xFFFF);
        const auto product = parseHexAttribute(fields[2], 0xFFFF);
        if (!bus || !vendor || !product) {
            return std::nullopt;
        }
        return HidIds{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
    }
    return std::nullopt;
}

std::optional<std::vector<unsigned>> listHidrawNodes(const fs::path& sysRoot) {
    const DirectoryStream dir(sysRoot / "class" / "hidraw");
    if (dir.get() == nullptr) {
        // No hidraw device yet (or no hidraw in the kernel) is simply an empty set.
        if (dir.openError() == ENOENT) {
            return std::vector<unsigned>{};
        }
        return std::nullopt;
    }
    std::vector<unsigned> nodes;
    while (true) {
        // readdir() returns null both at the end and on an error, and leaves errno alone at the
        // end. Clearing it before each call is what tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return std::nullopt;
            }
            break;
        }
        // Other entries, "." and ".." among them, do not parse as node names and are passed over.
        if (const auto node = parseHidrawNodeName(entry->d_name)) {
            nodes.push_back(*node);
        }
    }
    // readdir() promises no order; sorting gives the ascending list that scans rely on for a
    // steady sequence.
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

HidrawNodeInfo readHidrawNode(const fs::path& sysRoot, unsigned node) {
    HidrawNodeInfo info;
    info.node = node;

    std::error_code error;
    // The class entry is reached through symbolic links. Resolving them first makes parent_path()
    // below climb the real device tree; on the unresolved path it would only lead back to the
    // class folder's hidrawN. A node that has gone sets `error` instead of throwing, and the
    // result then carries just its number.
    const fs::path hidDevice = fs::canonical(
        sysRoot / "class" / "hidraw" / ("hidraw" + std::to_string(node)) / "device", error);
    if (error) {
        return info;
    }
    if (const auto uevent = readSysfsFile(hidDevice / "uevent")) {
        info.ids = parseHidIdFromUevent(*uevent);
    }
    if (const auto descriptor =
            readSysfsFile(hidDevice / "report_descriptor", kMaxReportDescriptorSize)) {
        // The span only views the bytes held by `descriptor`, which stays alive until parsing is
        // done.
        info.descriptor = parseReportDescriptor(std::span(
            reinterpret_cast<const std::uint8_t*>(descriptor->data()), descriptor->size()));
    }

    // uhid, I2C and Bluetooth devices have no USB interface above them.
    const fs::path usbInterface = hidDevice.parent_path();
    const auto interfaceNumber = readHex(usbInterface / "bInterfaceNumber", 0xFF);
    if (!interfaceNumber) {
        return info;
    }
    const fs::path usbDevice = usbInterface.parent_path();
    // The vendor value is not kept. Reading it confirms that the folder above the interface really
    // is a USB device before `onUsb` is set.
    if (!readHex(usbDevice / "idVendor", 0xFFFF)) {
        return info;
    }
    info.onUsb = true;
    info.interfaceNumber = static_cast<std::uint8_t>(*interfaceNumber);
    // Printed as "%2d": a single-digit count comes with a leading space.
    if (const auto text = readSysfsFile(usbDevice / "bNumInterfaces")) {
        // An unreadable count becomes 0, which devicePathOf() treats like a single interface: the
        // path then carries no interface number.
        info.usbInterfaceCount = parseDecimalAttribute(*text, 0xFF).value_or(0);
    }
    info.bcdDevice =
        static_cast<std::uint16_t>(readHex(usbDevice / "bcdDevice", 0xFFFF).value_or(0));
    info.manufacturer = readText(usbDevice / "manufacturer");
    info.product = readText(usbDevice / "product");
    return info;
}

}  // namespace sorvane

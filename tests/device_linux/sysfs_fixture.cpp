// SPDX-License-Identifier: MIT
#include "tests/device_linux/sysfs_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace sorvane::test {
namespace {

namespace fs = std::filesystem;

// The format must hold one conversion for an unsigned value; any text around it is kept, so
// callers add separators and newlines through it: 0x2101 with "%04X:" gives "2101:". Output beyond
// 31 characters would be cut.
std::string hex(unsigned value, const char* format) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, value);
    return buffer.data();
}

// Reads errno at the moment of the call, so a caller that cleans up first has to put the failing
// call's errno back.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The link holds a path relative to its own folder: sys/class/hidraw/hidraw1 gets
// "../../devices/...", which stays inside the temporary tree wherever that lies. A link that
// already exists makes this throw, so a node number can be added only once.
void symlinkRelative(const fs::path& target, const fs::path& link) {
    fs::create_directories(link.parent_path());
    fs::create_symlink(target.lexically_relative(link.parent_path()), link);
}

// Built from the range, not from a C string, so the zero bytes in a descriptor do not end it.
std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Blanks go before the digits are paired, so adjacent string literals may join without a space
// between them. An odd digit count throws, as does a pair that does not start as a number.
std::vector<std::uint8_t> hexBytes(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        if (c != ' ' && c != '\n') {
            digits += c;
        }
    }
    if (digits.size() % 2 != 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> switchKeyboardDescriptor() {
    return hexBytes(
        "05 01 09 06 a1 01 05 07 19 e0 29 e7 15 00 25 01 75 01 95 08 81 02 95 01 75 08 81 03"
        "95 05 75 01 05 08 19 01 29 05 91 02 95 01 75 03 91 03 95 06 75 08 15 00 25 65 05 07"
        "19 00 29 65 81 00 c0");
}

std::vector<std::uint8_t> switchControlDescriptor() {
    return hexBytes(
        "06 00 ff 09 01 a1 01 85 01 15 00 26 ff 00 75 08 95 04 09 01 81 02 09 01 91 02 c0"
        "06 00 ff 09 02 a1 01 85 03 15 00 26 ff 00 75 08 95 10 09 02 81 02 95 04 09 02 91 02 c0");
}

// The link at nodePath comes last, so whoever finds the node already gets a terminal in raw mode.
// A constructor that throws never reaches the destructor, hence the lambda that closes whatever is
// open.
PtyNode::PtyNode(const fs::path& nodePath) {
    const auto cleanUpAndFail = [this](const char* what) {
        // The closes below may change errno, and fail() reports it.
        const int error = errno;
        unplug();
        if (slave_ >= 0) {
            ::close(slave_);
        }
        errno = error;
        fail(what);
    };
    // O_NOCTTY keeps the pair from becoming the test process's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        cleanUpAndFail("pseudo-terminal");
    }
    std::array<char, 128> name{};
    if (::ptsname_r(master_, name.data(), name.size()) != 0) {
        cleanUpAndFail("ptsname");
    }
    // While this end is held open, reading the master does not fail with EIO when the program has
    // the node closed.
    slave_ = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave_ < 0 || ::tcgetattr(slave_, &settings) != 0) {
        cleanUpAndFail("pseudo-terminal slave");
    }
    // Raw: bytes pass unchanged both ways, no echo, a read returns what is there.
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) {
        cleanUpAndFail("raw mode");
    }
    // The throwing overloads would bypass cleanUpAndFail and leave both descriptors open. The
    // second call overwrites the first one's error, but a folder that could not be made makes the
    // link fail too.
    std::error_code error;
    fs::create_directories(nodePath.parent_path(), error);
    fs::create_symlink(name.data(), nodePath, error);
    if (error) {
        errno = error.value();
        cleanUpAndFail("device node");
    }
}

PtyNode::~PtyNode() {
    unplug();
    if (slave_ >= 0) {
        ::close(slave_);
    }
}

// Gives fewer than `count` bytes when the deadline passes, the read fails or the master is already
// closed; it does not throw for these, so callers check the size.
std::vector<std::uint8_t> PtyNode::receive(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count && master_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Also guards poll(), which takes a negative timeout as "wait forever".
        if (left.count() <= 0) {
            break;
        }
        pollfd wait{master_, POLLIN, 0};
        // A timeout, an interrupted call or a wake without input goes back to the top, where the
        // time left is worked out anew.
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0 || (wait.revents & POLLIN) == 0) {
            continue;
        }
        std::array<std::uint8_t, 256> chunk{};
        // Never takes more than was asked for: with count 300, a full first chunk of 256 leaves at
        // most 44 for the next read, and later bytes wait for the next receive().
        const ssize_t n =
            ::read(master_, chunk.data(), std::min(chunk.size(), count - bytes.size()));
        if (n <= 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    return bytes;
}

// A partial write counts as failure. After unplug() the descriptor is -1, so this throws.
void PtyNode::send(std::span<const std::uint8_t> bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        fail("write to pseudo-terminal");
    }
}

void PtyNode::unplug() {
    if (master_ >= 0) {
        ::close(master_);
        // Makes a second unplug(), such as the destructor's, do nothing, and stops receive() from
        // looping.
        master_ = -1;
    }
}

SysfsFixture::SysfsFixture() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
    pattern += "/sorvane-sysfs-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        fail("temporary folder");
    }
    root_ = pattern;
    fs::create_directories(sysRoot());
    fs::create_directories(devRoot());
}

SysfsFixture::~SysfsFixture() {
    // Terminals close before the tree with their links goes. The removal uses an error code
    // because a destructor must not throw.
    ptys_.clear();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void SysfsFixture::writeFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // A failed open shows up here as well, since it leaves the stream in a failed state.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

fs::path SysfsFixture::addHidDevice(const fs::path& parent, unsigned node, std::uint16_t bus,
                                    std::uint16_t vendorId, std::uint16_t productId,
                                    const std::vector<std::uint8_t>& descriptor,
                                    const std::string& uevent) {
    const std::string nodeName = "hidraw" + std::to_string(node);
    // The sequence number keeps folders apart when ids repeat: addSwitch() on a fresh fixture
    // makes 0003:2101:1407.0001 for the keyboard and .0002 for the control channel.
    const std::string hidName = hex(bus, "%04X:") + hex(vendorId, "%04X:") +
                                hex(productId, "%04X.") + hex(++hidSequence_, "%04X");
    fs::path hidDevice = parent / hidName;
    writeFile(hidDevice / "uevent", uevent);
    writeFile(hidDevice / "report_descriptor", asText(descriptor));

    const fs::path nodeFolder = hidDevice / "hidraw" / nodeName;
    writeFile(nodeFolder / "dev", "244:" + std::to_string(node) + "\n");
    writeFile(nodeFolder / "uevent",
              "MAJOR=244\nMINOR=" + std::to_string(node) + "\nDEVNAME=" + nodeName + "\n");
    // Resolved from nodeFolder, the three steps up lead past hidrawN, hidraw and the HID device to
    // its parent, so hidName has to follow.
    fs::create_symlink(fs::path("../../..") / hidName, nodeFolder / "device");
    symlinkRelative(nodeFolder, classFolder() / nodeName);
    return hidDevice;
}

fs::path SysfsFixture::addUsbHid(unsigned node, const UsbHidInterface& device) {
    const fs::path usbDevice =
        sysRoot() / "devices" / device.hostController / "usb1" / device.usbDevice;
    writeFile(usbDevice / "idVendor", hex(device.vendorId, "%04x\n"));
    writeFile(usbDevice / "idProduct", hex(device.productId, "%04x\n"));
    // Padded to two places: 2 becomes " 2".
    writeFile(usbDevice / "bNumInterfaces", hex(device.interfaceCount, "%2d\n"));
    // An empty optional writes no file, but does not remove one that an earlier interface of the
    // same USB device wrote.
    if (device.bcdDevice) {
        writeFile(usbDevice / "bcdDevice", hex(*device.bcdDevice, "%04x\n"));
    }
    if (device.manufacturer) {
        writeFile(usbDevice / "manufacturer", *device.manufacturer + "\n");
    }
    if (device.product) {
        writeFile(usbDevice / "product", *device.product + "\n");
    }

    const fs::path usbInterface =
        usbDevice / (device.usbDevice + ":1." + std::to_string(device.interfaceNumber));
    writeFile(usbInterface / "bInterfaceNumber", hex(device.interfaceNumber, "%02x\n"));
    writeFile(usbInterface / "bInterfaceClass", "03\n");

    const std::string name = device.manufacturer.value_or("") + " " + device.product.value_or("");
    // Ids have eight digits here but four in the folder name: 0003:00002101:00001407. HID_PHYS is
    // fixed text apart from the interface number, so it does not follow usbDevice or
    // hostController.
    const std::string uevent = device.uevent.value_or(
        "DRIVER=hid-generic\nHID_ID=0003:" + hex(device.vendorId, "%08X:") +
        hex(device.productId, "%08X\n") + "HID_NAME=" + name +
        "\nHID_PHYS=usb-0000:00:14.0-1/input" + std::to_string(device.interfaceNumber) +
        "\nHID_UNIQ=\nMODALIAS=hid:b0003g0001v" + hex(device.vendorId, "%08X") + "p" +
        hex(device.productId, "%08X\n"));
    return addHidDevice(usbInterface, node, 0x0003, device.vendorId, device.productId,
                        device.descriptor, uevent);
}

// With the default ids HID_ID reads 0005:0000F00D:0000B01A. No USB attributes are written above
// the device.
fs::path SysfsFixture::addNonUsbHid(unsigned node, const NonUsbHidDevice& device) {
    const std::string uevent = device.uevent.value_or(
        "DRIVER=hid-generic\nHID_ID=" + hex(device.bus, "%04X:") + hex(device.vendorId, "%08X:") +
        hex(device.productId, "%08X\n") + "HID_NAME=Remote\nHID_PHYS=\nHID_UNIQ=\n");
    return addHidDevice(sysRoot() / "devices" / device.parent, node, device.bus, device.vendorId,
                        device.productId, device.descriptor, uevent);
}

void SysfsFixture::addSwitch(unsigned controlNode, unsigned keyboardNode,
                             const std::string& usbDevice, const std::string& hostController) {
    UsbHidInterface keyboard;
    keyboard.usbDevice = usbDevice;
    keyboard.hostController = hostController;
    keyboard.interfaceCount = 2;
    keyboard.interfaceNumber = 0;
    keyboard.descriptor = switchKeyboardDescriptor();
    addUsbHid(keyboardNode, keyboard);

    // The copy keeps usbDevice, hostController and the interface count, which puts both interfaces
    // under one USB device folder.
    UsbHidInterface control = keyboard;
    control.interfaceNumber = 1;
    control.descriptor = switchControlDescriptor();
    addUsbHid(controlNode, control);
}

PtyNode& SysfsFixture::addPtyNode(unsigned node) {
    // Held by pointer, so references returned earlier stay valid when the vector grows. Only the
    // /dev side is made here; the sysfs entry with the same number comes from the other add
    // methods.
    ptys_.push_back(std::make_unique<PtyNode>(devRoot() / ("hidraw" + std::to_string(node))));
    return *ptys_.back();
}

}  // namespace sorvane::test

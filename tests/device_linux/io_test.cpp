// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/diagnostics.h"
#include "device/linux/hidraw_access.h"
#include "tests/device_linux/blocked_in_poll.h"
#include "tests/device_linux/sysfs_fixture.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using test::blockedInPoll;
using test::hexBytes;
using test::PtyNode;
using test::SysfsFixture;
using Bytes = std::vector<std::uint8_t>;

const std::string kClass = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::string kSwitchKeyboard = "\\\\?\\hid#vid_2101&pid_1407&mi_00#hidraw0&0000" + kClass;
const std::string kSwitchCol1 = "\\\\?\\hid#vid_2101&pid_1407&mi_01&col01#hidraw1&0001" + kClass;
const std::string kSwitchCol2 = "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#hidraw1&0002" + kClass;

// A 17-byte input report: the id, then the payload, zero-padded as the switch pads it.
Bytes inReport(std::uint8_t id, Bytes payload) {
    payload.insert(payload.begin(), id);
    payload.resize(17, 0);
    return payload;
}

struct ReadResult {
    bool ok = false;
    Bytes bytes;
};

ReadResult readOne(IHidAccess& hid, HidHandle handle, std::size_t capacity = 17) {
    ReadResult result;
    result.bytes.resize(capacity);
    std::uint32_t got = 0;
    result.ok = hid.read(handle, result.bytes.data(), capacity, got);
    result.bytes.resize(got);
    return result;
}

// The switch at hidraw0 (keyboard) and hidraw1 (control channel), both nodes pseudo-terminals.
class SwitchIo : public ::testing::Test {
protected:
    SysfsFixture fixture;
    PtyNode* keyboard = nullptr;
    PtyNode* control = nullptr;
    std::unique_ptr<HidrawAccess> hid;

    void SetUp() override {
        fixture.addSwitch(1, 0);
        keyboard = &fixture.addPtyNode(0);
        control = &fixture.addPtyNode(1);
        hid = std::make_unique<HidrawAccess>(fixture.sysRoot(), fixture.devRoot());
    }

    HidHandle openOrFail(const std::string& path) {
        const HidHandle handle = hid->open(path);
        EXPECT_NE(handle, kInvalidHidHandle) << path;
        return handle;
    }
};

// Runs a read on another thread and waits until it blocks inside the wait. Should the test
// end while the read still waits, the node is unplugged so that the thread can finish.
class BlockedReader {
public:
    BlockedReader(IHidAccess& hid, HidHandle handle, PtyNode& node) : node_(node) {
        result_ = std::async(std::launch::async, [this, &hid, handle] {
            tid_.store(static_cast<pid_t>(::syscall(SYS_gettid)));
            return readOne(hid, handle);
        });
    }
    ~BlockedReader() {
        if (result_.valid() && result_.wait_for(0s) != std::future_status::ready) {
            node_.unplug();
        }
    }
    BlockedReader(const BlockedReader&) = delete;
    BlockedReader& operator=(const BlockedReader&) = delete;

    // False if the reader returned at once or did not get to block within a generous time.
    bool waitUntilBlocked() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t tid = tid_.load();
            if (tid != 0 && blockedInPoll(tid)) {
                return true;
            }
            if (result_.wait_for(1ms) == std::future_status::ready) {
                return false;
            }
        }
        return false;
    }
    // The read's outcome; nothing if it still waits after a generous time.
    std::optional<ReadResult> outcome() {
        if (result_.wait_for(10s) != std::future_status::ready) {
            return std::nullopt;
        }
        return result_.get();
    }

private:
    PtyNode& node_;
    std::atomic<pid_t> tid_{0};
    std::future<ReadResult> result_;
};

TEST_F(SwitchIo, WriteSendsTheReportAsGiven) {
    const HidHandle handle = openOrFail(kSwitchCol2);
    const Bytes report = hexBytes("03 5c 02 00 00");
    std::uint32_t written = 0;
    ASSERT_TRUE(hid->write(handle, report.data(), report.size(), written));
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(control->receive(5), report);
    hid->close(handle);
}

TEST_F(SwitchIo, ReadGivesOneInputReport) {
    const HidHandle handle = openOrFail(kSwitchCol2);
    const Bytes answer = inReport(3, {0x00, 0x11, 0x22, 0x33});
    control->send(answer);
    const ReadResult read = readOne(*hid, handle);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, answer);
    hid->close(handle);
}

TEST_F(SwitchIo, TwoOpensAreIndependentHandles) {
    const HidHandle first = openOrFail(kSwitchCol2);
    const HidHandle second = openOrFail(kSwitchCol2);
    EXPECT_NE(first, second);

    hid->close(first);
    const Bytes report = hexBytes("03 00 00 00 00");
    std::uint32_t written = 0;
    EXPECT_FALSE(hid->write(first, report.data(), report.size(), written));
    EXPECT_TRUE(hid->write(second, report.data(), report.size(), written));
    EXPECT_EQ(control->receive(5), report);
    const Bytes answer = inReport(3, {0x00});
    control->send(answer);
    EXPECT_EQ(readOne(*hid, second).bytes, answer);
    hid->close(second);
}

TEST_F(SwitchIo, ReadPassesOverReportsOfTheOtherCollection) {
    const HidHandle col2 = openOrFail(kSwitchCol2);
    const Bytes other = inReport(1, {0xaa, 0xbb, 0xcc, 0xdd});
    const Bytes own = inReport(3, {0x5c, 0x02});
    control->send(other);
    control->send(own);
    const ReadResult read = readOne(*hid, col2);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, own);

    // An id no collection declares is not another collection's: it is handed over.
    const Bytes unknown = inReport(7, {0x01});
    control->send(unknown);
    EXPECT_EQ(readOne(*hid, col2).bytes, unknown);
    hid->close(col2);

    // The first collection's reader gets its own report and passes over id 3.
    const HidHandle col1 = openOrFail(kSwitchCol1);
    control->send(own);
    control->send(other);
    EXPECT_EQ(readOne(*hid, col1).bytes, other);
    hid->close(col1);
}

TEST_F(SwitchIo, NodeWithOneCollectionFiltersNothing) {
    const HidHandle handle = openOrFail(kSwitchKeyboard);
    const Bytes keys = hexBytes("01 00 04 00 00 00 00 00");
    keyboard->send(keys);
    EXPECT_EQ(readOne(*hid, handle, 8).bytes, keys);
    hid->close(handle);
}

TEST_F(SwitchIo, CloseFromAnotherThreadEndsAWaitingRead) {
    const HidHandle handle = openOrFail(kSwitchCol2);
    BlockedReader reader(*hid, handle, *control);
    ASSERT_TRUE(reader.waitUntilBlocked());

    hid->close(handle);
    const auto outcome = reader.outcome();
    ASSERT_TRUE(outcome) << "read still waits after close()";
    EXPECT_FALSE(outcome->ok);
    EXPECT_TRUE(outcome->bytes.empty());

    // The device itself is untouched: a new handle works, and has a new id.
    const HidHandle again = openOrFail(kSwitchCol2);
    EXPECT_NE(again, handle);
    const Bytes answer = inReport(3, {0x00});
    control->send(answer);
    EXPECT_EQ(readOne(*hid, again).bytes, answer);
    hid->close(again);
}

TEST_F(SwitchIo, CloseWhileReadingRacesCleanly) {
    // Many rounds of open, read on another thread, close: run under ThreadSanitizer this
    // checks the hand-over between the two threads; any round may close before the read.
    for (int round = 0; round < 200; ++round) {
        const HidHandle handle = openOrFail(kSwitchCol2);
        auto read = std::async(std::launch::async, [&] { return readOne(*hid, handle); });
        if (round % 2 == 0) {
            std::this_thread::yield();
        }
        hid->close(handle);
        if (read.wait_for(10s) != std::future_status::ready) {
            control->unplug();  // let the thread finish so the test can end
            read.wait();
            FAIL() << "read still waits after close() in round " << round;
        }
        EXPECT_FALSE(read.get().ok);
    }
}

TEST_F(SwitchIo, UnplugFailsAWaitingReadAndWhatFollows) {
    const HidHandle handle = openOrFail(kSwitchCol2);
    BlockedReader reader(*hid, handle, *control);
    ASSERT_TRUE(reader.waitUntilBlocked());

    control->unplug();
    const auto outcome = reader.outcome();
    ASSERT_TRUE(outcome) << "read still waits after unplug";
    EXPECT_FALSE(outcome->ok);

    EXPECT_FALSE(readOne(*hid, handle).ok);
    const Bytes report = hexBytes("03 00 00 00 00");
    std::uint32_t written = 0;
    EXPECT_FALSE(hid->write(handle, report.data(), report.size(), written));
    hid->close(handle);
}

TEST_F(SwitchIo, UnknownAndClosedHandlesFailEverything) {
    const HidHandle closed = openOrFail(kSwitchCol2);
    hid->close(closed);
    hid->close(closed);  // twice is harmless
    for (HidHandle handle : {closed, kInvalidHidHandle, HidHandle{0}, closed + 1, HidHandle{999}}) {
        SCOPED_TRACE(handle);
        HidAttributes attributes;
        EXPECT_FALSE(hid->attributes(handle, attributes));
        std::u16string text = u"x";
        EXPECT_FALSE(hid->manufacturerString(handle, text));
        EXPECT_EQ(text, u"");
        EXPECT_FALSE(hid->productString(handle, text));
        const Bytes report = hexBytes("03 00 00 00 00");
        std::uint32_t written = 7;
        EXPECT_FALSE(hid->write(handle, report.data(), report.size(), written));
        EXPECT_EQ(written, 0u);
        EXPECT_FALSE(readOne(*hid, handle).ok);
    }
    // Nothing reached the device.
    EXPECT_TRUE(control->receive(1, 50ms).empty());
}

TEST_F(SwitchIo, HandleIdsAreNeverReused) {
    std::vector<HidHandle> seen;
    for (int i = 0; i < 5; ++i) {
        const HidHandle handle = openOrFail(kSwitchCol2);
        for (HidHandle old : seen) {
            EXPECT_NE(handle, old);
        }
        seen.push_back(handle);
        hid->close(handle);
    }
}

TEST_F(SwitchIo, OpenAcceptsOnlyAPresentInterfacesPath) {
    const std::vector<std::string> refused = {
        "",
        "/dev/hidraw1",
        "\\\\?\\hid#vid_2101&pid_1407&mi_01&col03#hidraw1&0003" + kClass,  // no such collection
        "\\\\?\\hid#vid_2101&pid_1407&mi_01#hidraw1&0000" + kClass,        // it has collections
        "\\\\?\\hid#vid_2101&pid_1408&mi_01&col02#hidraw1&0002" + kClass,  // another product
        "\\\\?\\hid#vid_2101&pid_1407&mi_00&col02#hidraw1&0002" + kClass,  // another interface
        "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#hidraw1&0001" + kClass,  // parts disagree
        "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#hidraw9&0002" + kClass,  // no such node
        "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#hidraw../hidraw1&0002" + kClass,
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(hid->open(path), kInvalidHidHandle);
    }
    // Windows paths are not case-sensitive.
    std::string upper = kSwitchCol2;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const HidHandle handle = hid->open(upper);
    EXPECT_NE(handle, kInvalidHidHandle);
    hid->close(handle);
}

TEST(HidrawOpen, StalePathToAReusedNodeNumberFails) {
    // The switch was at hidraw1; another device now has that number.
    SysfsFixture f;
    test::UsbHidInterface other;
    other.vendorId = 0xf00d;
    other.productId = 0xc31c;
    other.descriptor = test::switchControlDescriptor();
    f.addUsbHid(1, other);
    f.addPtyNode(1);
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    EXPECT_EQ(hid.open(kSwitchCol2), kInvalidHidHandle);
}

std::vector<std::string> deviceDebugLines;

void keepDeviceDebugLines(std::string_view area, Severity severity, std::string_view text) {
    if (area == "device" && severity == Severity::Debug) {
        deviceDebugLines.emplace_back(text);
    }
}

// The debug log of a bug report says why an open failed: the system's reason, in its words.
TEST(HidrawOpen, FailsWhenTheNodeCannotBeOpened) {
    SysfsFixture f;
    f.addSwitch(1, 0);  // sysfs lists it, but there is no /dev node
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    const std::string node = (f.devRoot() / "hidraw1").string();
    deviceDebugLines.clear();
    const DiagnosticsSink previous = setDiagnosticsSink(keepDeviceDebugLines);
    EXPECT_EQ(hid.open(kSwitchCol2), kInvalidHidHandle);
    EXPECT_EQ(hid.lastOpenError(), HidOpenError::Other);
    // A folder where the node should be cannot be opened read-write, even by root.
    std::filesystem::create_directory(f.devRoot() / "hidraw1");
    EXPECT_EQ(hid.open(kSwitchCol2), kInvalidHidHandle);
    const std::string noSuchCollection =
        "\\\\?\\hid#vid_2101&pid_1407&mi_01&col03#hidraw1&0003" + kClass;
    EXPECT_EQ(hid.open(noSuchCollection), kInvalidHidHandle);
    setDiagnosticsSink(previous);
    EXPECT_EQ(
        deviceDebugLines,
        (std::vector<std::string>{
            "open " + node + ": No such file or directory", "open " + node + ": Is a directory",
            "open " + noSuchCollection + ": no present interface has this path now"}));
}

}  // namespace
}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Runs inside the usb lab's guest, against the emulated switch on a real kernel: lists the
// HID interfaces through HidrawAccess with the real /sys and /dev, checks the switch's paths,
// identity and data path, and that unplugging ends a waiting read. Prints one line per
// check; exits 0 when all pass.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "device/linux/hidraw_access.h"
#include "tests/device_linux/blocked_in_poll.h"
#include "tests/fakes/lab_check.h"

namespace {

using namespace std::chrono_literals;
using sorvane::HidHandle;
using sorvane::HidrawAccess;
using sorvane::test::blockedInPoll;
using Bytes = std::vector<std::uint8_t>;

// The text common to the switch's paths; the interface and collection parts are added at each
// lookup.
const std::string kHead = "\\\\?\\hid#vid_2101&pid_1407&";

sorvane::test::LabChecks check;

std::string hex(const Bytes& bytes) {
    std::string text;
    char pair[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// The answer expected for a report: its first five bytes, then twelve zeros. The report must have
// at least five bytes.
Bytes answerTo(const Bytes& out) {
    Bytes in(17, 0);
    std::copy(out.begin(), out.begin() + 5, in.begin());
    return in;
}

struct ReadResult {
    bool ok = false;
    bool timedOut = false;
    Bytes bytes;
};

// A read on another thread; if nothing comes within the time, the handle is closed so that
// the read gives up (which is itself the behaviour under test elsewhere).
ReadResult readWithin(HidrawAccess& hid, HidHandle handle, std::chrono::seconds limit) {
    // Launched as async so that the read starts at once on its own thread and wait_for measures a
    // running read.
    auto read = std::async(std::launch::async, [&hid, handle] {
        ReadResult result;
        result.bytes.resize(17);
        std::uint32_t got = 0;
        result.ok = hid.read(handle, result.bytes.data(), result.bytes.size(), got);
        // Cut to the count received, so comparing the bytes also checks the length.
        result.bytes.resize(got);
        return result;
    });
    if (read.wait_for(limit) != std::future_status::ready) {
        // The close must come before get, which blocks until the read returns. After a timeout the
        // handle is gone for the caller too, so later checks on it fail as well.
        hid.close(handle);
        ReadResult result = read.get();
        result.timedOut = true;
        return result;
    }
    return read.get();
}

bool writeReport(HidrawAccess& hid, HidHandle handle, const Bytes& report) {
    std::uint32_t written = 0;
    // A write that took only part of the report counts as failed.
    return hid.write(handle, report.data(), report.size(), written) && written == report.size();
}

bool logHasLine(const std::string& line, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // The log is opened anew on each pass, because it may not exist yet or may still be
        // growing. Lines must match whole, so a half-written one is picked up on a later pass.
        std::ifstream log("/run/switchsim.log");
        for (std::string entry; std::getline(log, entry);) {
            if (entry == line) {
                return true;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::string findPath(const std::vector<std::string>& paths, const std::string& prefix) {
    for (const auto& path : paths) {
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. An empty result means that nothing matched.
        if (path.rfind(prefix, 0) == 0) {
            return path;
        }
    }
    return {};
}

}  // namespace

int main() {
    const char* labNode = std::getenv("LAB_HIDRAW");
    const char* labDevice = std::getenv("LAB_HIDG");
    std::printf("switch control channel at %s, device side %s\n", labNode ? labNode : "?",
                labDevice ? labDevice : "?");

    HidrawAccess hid;  // the real /sys and /dev

    // Listing.
    std::vector<std::string> paths;
    auto set = hid.presentInterfaces();
    if (!check(set != nullptr, "the interface set can be had")) {
        return 1;
    }
    // Any result other than Ok ends the list. An interface whose path cannot be had is printed and
    // left out of paths, so it shows up below as a missing one.
    for (std::size_t i = 0; set->enumInterface(i) == sorvane::EnumResult::Ok; ++i) {
        std::string path;
        if (set->interfaceDetail(i, path)) {
            std::printf("  %zu %s\n", i, path.c_str());
            paths.push_back(path);
        } else {
            std::printf("  %zu PATH ERROR\n", i);
        }
    }
    const std::string col2 = findPath(paths, kHead + "mi_01&col02#");
    check(!col2.empty(), "interface 1, collection 2 is listed as " + kHead + "mi_01&col02#...");
    check(!findPath(paths, kHead + "mi_01&col01#").empty(), "interface 1, collection 1 is listed");
    // The # straight after mi_00 is the point: a path with a collection part, mi_00&col01#, would
    // not match.
    check(!findPath(paths, kHead + "mi_00#").empty(), "interface 0 is listed with no collection");
    if (labNode != nullptr) {
        // Takes the name after the last slash, "hidraw1" from "/dev/hidraw1". With no slash, npos
        // + 1 wraps to 0 and the whole text is kept.
        const std::string node = std::string(labNode).substr(std::string(labNode).rfind('/') + 1);
        check(col2.find("#" + node + "&0002#") != std::string::npos,
              "collection 2's path names " + node);
    }
    // The remaining checks all need this path, so the run ends as failed.
    if (col2.empty()) {
        return 1;
    }

    // Identity, through two independent handles.
    const HidHandle a = hid.open(col2);
    const HidHandle b = hid.open(col2);
    check(a != sorvane::kInvalidHidHandle && b != sorvane::kInvalidHidHandle && a != b,
          "the path opens twice, as two handles");
    sorvane::HidAttributes attributes;
    check(hid.attributes(a, attributes) && attributes.vendorId == 0x2101 &&
              attributes.productId == 0x1407 && attributes.versionNumber == 0x0100,
          "attributes are 2101/1407/0100");
    std::u16string text;
    check(hid.manufacturerString(a, text) && text == u"USBLab", "manufacturer is USBLab");
    check(hid.productString(a, text) && text == u"Emulated KVM Switch",
          "product is Emulated KVM Switch");

    // Data path: the responder answers id 3 with the payload echoed, 17 bytes.
    const Bytes echo = {0x03, 0x00, 0x00, 0x00, 0x00};
    check(writeReport(hid, a, echo), "write 03 00 00 00 00");
    // Written once through a, yet both handles must read the answer, since hidraw queues reports
    // for each open separately. Reading b here also empties its queue; otherwise its next read
    // would return this old answer.
    for (HidHandle handle : {a, b}) {
        const ReadResult read = readWithin(hid, handle, 10s);
        check(read.ok && read.bytes == answerTo(echo),
              "each handle reads the 17-byte answer, id 3: " + hex(read.bytes) +
                  (read.timedOut ? " (timed out)" : ""));
    }
    // A payload that isn't all zeros shows that the answer really carries the bytes sent, which
    // the first exchange could not.
    const Bytes toKvm = {0x03, 0x5c, 0x02, 0x00, 0x00};
    check(writeReport(hid, a, toKvm), "write 03 5c 02 00 00");
    check(logHasLine("OUT 035c020000", 10s), "the device side got 03 5c 02 00 00");
    for (HidHandle handle : {a, b}) {
        const ReadResult read = readWithin(hid, handle, 10s);
        check(read.ok && read.bytes == answerTo(toKvm), "answer read: " + hex(read.bytes));
    }

    // One node carries both collections' reports: each handle gets only its own.
    const HidHandle c = hid.open(findPath(paths, kHead + "mi_01&col01#"));
    check(c != sorvane::kInvalidHidHandle, "collection 1 opens");
    // Without LAB_HIDG there is no device side to send from, so this part is skipped.
    if (labDevice != nullptr) {
        const std::string send =
            std::string("switchsim send -d ") + labDevice + " 0111223344 03aabbccdd";
        check(std::system(send.c_str()) == 0, "the device sends ids 1 and 3");
        // Input reports of id 3 arrive as 17 bytes, the rest zero.
        Bytes own3 = {0x03, 0xaa, 0xbb, 0xcc, 0xdd};
        own3.resize(17);
        Bytes own1 = {0x01, 0x11, 0x22, 0x33, 0x44};
        own1.resize(17);
        ReadResult read = readWithin(hid, a, 10s);
        check(read.ok && read.bytes == own3, "collection 2 passes over id 1: " + hex(read.bytes));
        read = readWithin(hid, b, 10s);
        check(read.ok && read.bytes == own3, "so does its second handle: " + hex(read.bytes));
        read = readWithin(hid, c, 10s);
        // The size is tested first so that begin() + 5 stays inside the vector. Only the first
        // five bytes are compared, so zeros or other padding after them make no difference.
        check(read.ok && read.bytes.size() >= 5 &&
                  Bytes(read.bytes.begin(), read.bytes.begin() + 5) ==
                      Bytes(own1.begin(), own1.begin() + 5),
              "collection 1 passes over the id 3 answers and gets id 1: " + hex(read.bytes));
    }
    hid.close(c);

    // Unplug while a read waits on another thread.
    std::atomic<pid_t> tid{0};
    auto waiting = std::async(std::launch::async, [&] {
        // The kernel's thread id, which std::thread::id does not give. It is stored before the
        // read begins, so having it does not yet prove that the read waits.
        tid.store(static_cast<pid_t>(::syscall(SYS_gettid)));
        Bytes buffer(17);
        std::uint32_t got = 0;
        return hid.read(b, buffer.data(), buffer.size(), got);
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The unplug must hit a read that is already blocked. If it came sooner, this would only
    // repeat the later check of a read after unplug.
    while (!(tid.load() != 0 && blockedInPoll(tid.load())) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    // Asked again because the loop may also have ended at its deadline.
    check(tid.load() != 0 && blockedInPoll(tid.load()), "a read waits on the second handle");
    check(std::system("lab-unplug") == 0, "lab-unplug");
    if (waiting.wait_for(10s) != std::future_status::ready) {
        check(false, "the waiting read ends on unplug");
        // Closing the handle frees the stuck read; the future's destructor waits for its thread,
        // so main could not finish otherwise.
        hid.close(b);
    } else {
        check(!waiting.get(), "the waiting read fails on unplug");
    }
    // Handle a was open before the unplug, so this tests a handle whose device has gone, not a
    // failed open.
    check(!writeReport(hid, a, echo), "a write after unplug fails");
    check(readWithin(hid, a, 10s).ok == false, "a read after unplug fails");
    hid.close(a);
    hid.close(b);

    return check.verdict();
}

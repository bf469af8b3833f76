// SPDX-License-Identifier: MIT
#include "device/linux/report_descriptor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/device_linux/sysfs_fixture.h"

namespace sorvane {
namespace {

using test::hexBytes;
using Ids = std::vector<std::uint8_t>;

// Checks parseReportDescriptor in two ways: against exact answers for known descriptors, and
// against general rules for random ones. The exact tests compare the report ids of each top-level
// collection, flattened here into plain vectors, and the flag that tells whether report ids are in
// use. The table in hostileCases covers cut-off items, nesting, push and pop, and the 4096-byte
// limit. The random and mutated inputs have no known answer, so expectSane checks what must hold
// for each result.
std::vector<Ids> idsPerCollection(const ReportDescriptorSummary& summary) {
    std::vector<Ids> ids;
    for (const auto& collection : summary.collections) {
        ids.push_back(collection.reportIds);
    }
    return ids;
}

std::vector<std::uint8_t> repeated(const std::string& hex, std::size_t times) {
    std::vector<std::uint8_t> bytes;
    const auto once = hexBytes(hex);
    for (std::size_t i = 0; i < times; ++i) {
        bytes.insert(bytes.end(), once.begin(), once.end());
    }
    return bytes;
}

// Joins the parts in the order given, so a case can be written as a head, a repeated middle and a
// tail.
std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

TEST(ReportDescriptor, SwitchControlInterfaceHasTwoCollectionsWithIdsOneAndThree) {
    const auto summary = parseReportDescriptor(test::switchControlDescriptor());
    EXPECT_TRUE(summary.usesReportIds);
    // One inner list per collection: the first has id 1, the second id 3.
    EXPECT_EQ(idsPerCollection(summary), (std::vector<Ids>{{1}, {3}}));
}

TEST(ReportDescriptor, SwitchKeyboardIsOneCollectionWithoutIds) {
    const auto summary = parseReportDescriptor(test::switchKeyboardDescriptor());
    EXPECT_FALSE(summary.usesReportIds);
    // The double braces mean one collection with an empty id list. Single braces would mean no
    // collection at all, and the table below relies on the same difference.
    EXPECT_EQ(idsPerCollection(summary), (std::vector<Ids>{{}}));
}

// One row of the table: name labels a failure, and the last two fields are the full expected
// result.
struct HostileCase {
    const char* name;
    std::vector<std::uint8_t> descriptor;
    std::vector<Ids> collections;
    // Not derivable from the id lists: in the case of a hundred pushes and pops, id 9 is set and
    // then popped away, so the flag is true while the collection has no ids.
    bool usesReportIds;
};

// Cut-off items end the reading but keep what was found before them, and a collection counts from
// its opening, closed or not. Ids inside a nested collection go to the top-level one around it.
std::vector<HostileCase> hostileCases() {
    const auto control = test::switchControlDescriptor();
    // Padding of 0x00 bytes: one-byte Main items with an unknown tag, which change nothing.
    const auto padTo = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        // The size must not be below the descriptor's length, or resize would cut it. After
        // padding to 4096 the appended collection lies wholly past the limit. After padding to
        // 4095 its prefix is the last byte read and its data byte is lost, so it does not count
        // either.
        bytes.resize(size, 0x00);
        return bytes;
    };
    return {
        {"empty", {}, {}, false},
        {"report id item cut off after its prefix", hexBytes("a1 01 85"), {{}}, false},
        {"four-byte item cut off", hexBytes("a1 01 87 01 00"), {{}}, false},
        {"collection item cut off", hexBytes("a2 01"), {}, false},
        // The long item's data looks like a collection with report id 2: it must be skipped.
        {"long item skipped whole", hexBytes("fe 03 00 a1 01 85 a1 01 85 02 c0"), {{2}}, true},
        {"long item cut off", hexBytes("a1 01 85 02 c0 fe 10 00 a1 01 85 07"), {{2}}, true},
        {"long item size past the end", hexBytes("fe ff"), {}, false},
        {"long item without its size", hexBytes("fe"), {}, false},
        {"stray end collections",
         hexBytes("c0 c0 a1 01 85 01 c0 c0 a1 01 85 02 c0"),
         {{1}, {2}},
         true},
        {"collection never closed", hexBytes("a1 01 85 01 a1 01 85 02"), {{1, 2}}, true},
        {"application nested in application is not top level",
         hexBytes("a1 01 a1 01 c0 c0"),
         {{}},
         false},
        {"physical collection at the top is not listed",
         hexBytes("a1 00 85 01 81 02 c0 a1 01 85 02 c0"),
         {{2}},
         true},
        {"collection without data is physical", hexBytes("a0 c0"), {}, false},
        {"application given in two and four bytes",
         hexBytes("a2 01 00 c0 a3 01 00 00 00 c0"),
         {{}, {}},
         false},
        {"report ids 0 and 256 are not ids",
         hexBytes("a1 01 85 00 86 00 01 81 02 c0"),
         {{}},
         false},
        {"pop restores the id in effect",
         hexBytes("85 05 a4 85 06 b4 a1 01 81 02 c0"),
         {{5}},
         true},
        {"id stays in effect into the next collection",
         hexBytes("a1 01 85 04 81 02 c0 a1 01 81 02 c0"),
         {{4}, {4}},
         true},
        {"pop without push", hexBytes("b4 b4 a1 01 85 01 81 02 c0"), {{1}}, true},
        {"a hundred pushes and pops",
         concat({repeated("a4", 100), hexBytes("85 09"), repeated("b4", 100),
                 hexBytes("a1 01 81 02 c0")}),
         {{}},
         true},
        {"pops undo pushes deeper than real descriptors go",
         [] {
             // Forty pushes, each then setting the next id; eight pops bring back the id in
             // effect at the 33rd push.
             std::vector<std::uint8_t> bytes = hexBytes("85 05");
             // Push n saves the id set in the round before, so the 40th saves 39 and the 33rd
             // saves 32. Eight pops walk back from 39 to 32. A parser that dropped deep pushes
             // without counting them would end on a smaller id.
             for (std::uint8_t id = 1; id <= 40; ++id) {
                 bytes.insert(bytes.end(), {0xa4, 0x85, id});
             }
             return concat({bytes, repeated("b4", 8), hexBytes("a1 01 81 02 c0")});
         }(),
         {{32}},
         true},
        {"deep nesting",
         concat({repeated("a1 01", 1000), repeated("c0", 1000), hexBytes("a1 01 85 07 c0")}),
         {{}, {7}},
         true},
        {"nesting deeper than the descriptor is long", repeated("a1 01", 5000), {{}}, false},
        {"only the first 4096 bytes count",
         concat({padTo(control, 4096), hexBytes("a1 01 85 09 c0")}),
         {{1}, {3}},
         true},
        {"item across the 4096-byte limit",
         concat({padTo(control, 4095), hexBytes("a1 01 c0")}),
         {{1}, {3}},
         true},
    };
}

TEST(ReportDescriptor, HostileDescriptorsAreReadSafely) {
    for (const auto& c : hostileCases()) {
        // The checks below do not stop the loop, so one run reports each failing case under its
        // name.
        SCOPED_TRACE(c.name);
        const auto summary = parseReportDescriptor(c.descriptor);
        EXPECT_EQ(idsPerCollection(summary), c.collections);
        EXPECT_EQ(summary.usesReportIds, c.usesReportIds);
    }
}

// Every result must hold these, whatever the bytes; ASan and UBSan watch the reading.
void expectSane(const std::vector<std::uint8_t>& bytes) {
    // A failing ASSERT leaves just this helper, so the caller's loop goes on with its next input.
    const auto summary = parseReportDescriptor(bytes);
    // Bytes past the limit are not read and so cannot add collections: 5000 bytes allow at most
    // 4096 / 2 = 2048.
    const std::size_t looked = std::min(bytes.size(), kMaxReportDescriptorSize);
    // A top-level collection takes at least a two-byte Collection item.
    ASSERT_LE(summary.collections.size(), looked / 2);
    for (const auto& collection : summary.collections) {
        for (std::size_t i = 0; i < collection.reportIds.size(); ++i) {
            ASSERT_NE(collection.reportIds[i], 0);
            // Checked in one direction: an id in a list requires the flag, but the flag may be set
            // while the lists are empty.
            ASSERT_TRUE(summary.usesReportIds);
            for (std::size_t j = i + 1; j < collection.reportIds.size(); ++j) {
                // Ids within one collection must be distinct, while two collections may share an
                // id.
                ASSERT_NE(collection.reportIds[i], collection.reportIds[j]);
            }
        }
    }
}

TEST(ReportDescriptor, RandomBytesNeverBreakTheParser) {
    // The fixed seed repeats the same inputs on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20240611);
    // Drawn as int because the standard does not allow byte-sized types for this distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    // Bytes drawn from the item prefixes that matter make deeper structures than plain noise.
    const std::vector<std::uint8_t> prefixes = {0xa1, 0xa2, 0xa3, 0xc0, 0x85, 0x86, 0x87, 0xa4,
                                                0xb4, 0xfe, 0x81, 0x91, 0xb1, 0x01, 0x03};
    std::uniform_int_distribution<std::size_t> prefix(0, prefixes.size() - 1);
    // Both ends are included, so empty input can occur, and lengths above 4096 exercise the limit.
    std::uniform_int_distribution<std::size_t> length(0, 5000);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes(length(random));
        const bool structured = round % 2 == 0;
        for (auto& b : bytes) {
            // In even rounds 160 of 256 draws, about 62 percent, pick a listed prefix and the rest
            // are plain noise. Odd rounds are noise throughout and skip the extra draw.
            b = structured && byte(random) < 160 ? prefixes[prefix(random)]
                                                 : static_cast<std::uint8_t>(byte(random));
        }
        expectSane(bytes);
        // Bytes after the limit never change the result.
        if (bytes.size() > kMaxReportDescriptorSize) {
            // Exactly the first 4096 bytes; the size check above keeps the end iterator in range.
            const std::vector<std::uint8_t> head(bytes.begin(),
                                                 bytes.begin() + kMaxReportDescriptorSize);
            ASSERT_EQ(idsPerCollection(parseReportDescriptor(bytes)),
                      idsPerCollection(parseReportDescriptor(head)));
        }
    }
}

TEST(ReportDescriptor, MutatedSwitchDescriptorsNeverBreakTheParser) {
    std::mt19937 random(7);
    const auto original = test::switchControlDescriptor();
    // The upper bound is inclusive, hence the minus one, which needs a descriptor that is not
    // empty.
    std::uniform_int_distribution<std::size_t> position(0, original.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20000; ++round) {
        auto bytes = original;
        // One to four overwrites, depending on the round. They may hit the same position or write
        // the old value, so fewer bytes may really change.
        for (int flips = 1 + round % 4; flips > 0; --flips) {
            bytes[position(random)] = static_cast<std::uint8_t>(byte(random));
        }
        // The added one makes the new length run from 1 to the full size, so the input is not
        // empty and is sometimes left uncut.
        bytes.resize(position(random) + 1);  // and cut anywhere
        expectSane(bytes);
    }
}

}  // namespace
}  // namespace sorvane

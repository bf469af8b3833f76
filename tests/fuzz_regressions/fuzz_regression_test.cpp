// Every input kept under tests/fuzz_regressions/<target>/ goes through that target's harness
// again: the parser must neither fault nor break a property the harness checks (a broken one
// aborts the test program).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Replays stored inputs through the fuzz harnesses without a fuzzing engine. Each harness has its
// own entry name, so all of them can be linked into one test program, and a table pairs each entry
// with the folder that holds its inputs. The test reads every file there as raw bytes and hands
// them to the entry.
extern "C" int fuzzEntry_report_descriptor(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzEntry_sysfs_text(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzEntry_hid_device_path(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzEntry_ini_file(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzEntry_decimal_integer(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;
using Entry = int (*)(const std::uint8_t*, std::size_t);

const struct {
    const char* name;
    Entry entry;
} kTargets[] = {
    {"report_descriptor", fuzzEntry_report_descriptor}, {"sysfs_text", fuzzEntry_sysfs_text},
    {"hid_device_path", fuzzEntry_hid_device_path},     {"ini_file", fuzzEntry_ini_file},
    {"decimal_integer", fuzzEntry_decimal_integer},
};

TEST(FuzzRegression, KeptInputsPassTheirHarness) {
    int fed = 0;
    for (const auto& target : kTargets) {
        const fs::path folder = fs::path(SORVANE_FUZZ_REGRESSIONS) / target.name;
        // A target with no kept inputs needs no folder, so a missing one is skipped.
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const auto& file : fs::directory_iterator(folder)) {
            SCOPED_TRACE(file.path().string());
            std::ifstream in(file.path(), std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration.
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
            EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
            ++fed;
        }
    }
    // Without this, a wrong base folder would skip every target and the test would pass having
    // checked nothing.
    EXPECT_GT(fed, 0);
}

}  // namespace

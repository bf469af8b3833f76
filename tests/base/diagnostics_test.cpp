// SPDX-License-Identifier: MIT
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

struct Heard {
    std::string area;
    Severity severity;
    std::string text;
};

// record gets no context argument, so what it hears goes into this shared vector; a test clears it
// before use.
std::vector<Heard> heard;

void record(std::string_view area, Severity severity, std::string_view text) {
    // The views don't own their text and heard is read after diagnose has returned, so both are
    // copied into strings.
    heard.push_back({std::string(area), severity, std::string(text)});
}

TEST(DiagnosticsTest, WithoutASinkWarningsAndInformationGoToStderrAndDebugIsDropped) {
    testing::internal::CaptureStderr();
    diagnose("device", Severity::Warning, "Sorvane: a warning");
    diagnose("device", Severity::Debug, "a debug line");
    // The percent sign must come out as written: used as a printf format, the text would have "%
    // o" read as a conversion.
    diagnose("app", Severity::Info, "some news, 100% of it");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sorvane: a warning\nsome news, 100% of it\n");
}

TEST(DiagnosticsTest, AnInstalledSinkGetsEveryLineUntilTheDefaultIsPutBack) {
    heard.clear();
    EXPECT_EQ(setDiagnosticsSink(record), nullptr);
    diagnose("device", Severity::Debug, "search: no switch");
    diagnose("app", Severity::Warning, "gone");
    // The call returns the sink it replaces. Putting null back also keeps record from hearing the
    // lines of later tests in this process.
    EXPECT_EQ(setDiagnosticsSink(nullptr), record);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].area, "device");
    EXPECT_EQ(heard[0].severity, Severity::Debug);
    EXPECT_EQ(heard[0].text, "search: no switch");
    EXPECT_EQ(heard[1].area, "app");
    EXPECT_EQ(heard[1].severity, Severity::Warning);

    testing::internal::CaptureStderr();
    diagnose("device", Severity::Info, "back on stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "back on stderr\n");
    // Still two entries: the line that went to stderr did not reach record as well.
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace sorvane

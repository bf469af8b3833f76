// SPDX-License-Identifier: MIT
// Losing the X display ends the program with exit code 0 and no error: a real Xvfb is killed
// under a child process running a small Qt program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_process.h"
#include "tests/support/xvfb_server.h"

#ifndef DISPLAY_LOSS_HELPER
#error "DISPLAY_LOSS_HELPER must name the helper program"
#endif

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::ScratchFolder;

constexpr auto kLimit = 30s;  // only bounds a hang

struct Run {
    int exitCode;
    std::string out;
    std::string err;
};

// Starts the helper on a fresh X server, waits until its event loop runs, kills the server and
// returns how the helper ended.
std::optional<Run> runAndLoseTheDisplay(const std::vector<std::string>& extraArgs,
                                        const std::vector<std::string>& extraEnv) {
    ScratchFolder scratch;
    const std::string runtime = scratch / "runtime";
    ::mkdir(runtime.c_str(), 0700);
    std::optional<test::XvfbServer> server(std::in_place);

    std::vector<std::string> argv = {DISPLAY_LOSS_HELPER};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    std::vector<std::string> env = {
        "PATH=/usr/bin:/bin",
        "LANG=C.UTF-8",  // else Qt 6.8 and later warn about the C locale on standard error
        "DISPLAY=" + server->display(),
        "QT_QPA_PLATFORM=xcb",
        "XDG_RUNTIME_DIR=" + runtime,
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/sorvane-no-session-bus",
        "ASAN_OPTIONS=detect_leaks=0",  // the process ends from inside Qt, by design
    };
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    const std::string outPath = scratch / "out";
    const std::string errPath = scratch / "err";
    auto helper = ChildProcess::spawn(argv, env, outPath, errPath);

    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (test::readWholeFile(outPath).find("ready\n") == std::string::npos) {
        if (!helper.running() || std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "the helper did not get going\nout: " << test::readWholeFile(outPath)
                          << "\nerr: " << test::readWholeFile(errPath);
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }

    server.reset();  // the display goes away
    const auto code = helper.waitForExit(kLimit);
    if (!code) {
        ADD_FAILURE() << "the helper kept running without its display";
        return std::nullopt;
    }
    return Run{*code, test::readWholeFile(outPath), test::readWholeFile(errPath)};
}

class DisplayLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::xvfbInstalled()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
    }
};

// The finding the watch is built on: left alone, Qt prints an error and exits with 1.
TEST_F(DisplayLossTest, QtAloneExitsWithOneAndAnError) {
    const auto run = runAndLoseTheDisplay({"--qt-alone"}, {});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 1);
    EXPECT_NE(run->err.find("The X11 connection broke"), std::string::npos) << run->err;
}

TEST_F(DisplayLossTest, TheProgramEndsItsSessionAndExitsWithZeroQuietly) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
    };
    const Case cases[] = {
        {"glib event dispatcher", {}, {}},
        {"plain Unix event dispatcher", {}, {"QT_NO_GLIB=1"}},
        {"Xlib call in the session-end clean-up", {"--xsync"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = runAndLoseTheDisplay(c.args, c.env);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, 0);
        EXPECT_EQ(run->out, "ready\nsession end\n");
        EXPECT_EQ(run->err, "");
    }
}

}  // namespace
}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The single-instance locks, across real processes and real folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/linux/named_lock.h"
#include "test_process.h"

namespace sorvane {

// Tests NamedLock between forked processes, between objects in one process, and against real
// folders in a scratch directory. A test describes the surroundings in a LockEnvironment (runtime
// folder, temporary folder, user id), asks for a name and compares the LockResult; the folder
// tests also look at where the lock file landed. A forked child reports its result as one
// character through a pipe, and the parent's waits on pipes and children are bounded by kLimit.
// PrintTo sits outside the unnamed namespace because gtest finds it by argument-dependent lookup,
// which does not search there.
void PrintTo(LockResult result, std::ostream* out) {
    switch (result) {
        case LockResult::Acquired:
            *out << "Acquired";
            return;
        case LockResult::HeldElsewhere:
            *out << "HeldElsewhere";
            return;
        case LockResult::Unavailable:
            *out << "Unavailable";
            return;
    }
}

namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::Pipe;
using test::ScratchFolder;
namespace fs = std::filesystem;

constexpr auto kLimit = 30s;  // only bounds a hang; nothing here is timed

constexpr char kAcquired = 'A';
constexpr char kHeldElsewhere = 'H';
constexpr char kUnavailable = 'U';

// Turns a result into one byte, so reports from several racers sharing a pipe cannot mix. A value
// outside the enum gives '?', which equals none of the three constants and so fails the checks on
// them.
char code(LockResult result) {
    switch (result) {
        case LockResult::Acquired:
            return kAcquired;
        case LockResult::HeldElsewhere:
            return kHeldElsewhere;
        case LockResult::Unavailable:
            return kUnavailable;
    }
    return '?';
}

// Uses lstat so that a symlink would show its own mode and not its target's. The mask drops the
// file type bits: a private folder's 040700 comes back as 0700.
mode_t permissions(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class NamedLockTest : public ::testing::Test {
protected:
    // XDG_RUNTIME_DIR unset and XDG_CACHE_HOME in the scratch folder: the lock folder is the
    // fallback there.
    LockEnvironment env(std::optional<std::string> runtime) const {
        return {std::move(runtime), cacheFolder(), std::nullopt, ::getuid(), "testhost"};
    }
    LockEnvironment fallbackEnv() const { return env(std::nullopt); }
    std::string cacheFolder() const { return scratch_ / "cache"; }
    std::string fallbackFolder() const { return cacheFolder() + "/sorvane-testhost"; }

    // Another process takes the lock and holds it until it is killed.
    ChildProcess holdInChild(const LockEnvironment& env, const std::string& name) {
        // The child writes only after tryLock has returned, so once the parent has read the byte
        // the name is already taken and no sleep is needed.
        Pipe ready;
        auto child = ChildProcess::fork([&] {
            NamedLock lock(env);
            ready.writeByte(code(lock.tryLock(name)));
            // pause() returns after a signal handler has run, so the loop is what keeps the lock
            // object alive until the process is killed.
            while (true) {
                ::pause();
            }
            return 0;
        });
        // With the parent's copy closed, a child that dies before reporting gives end of file at
        // once, not a wait for the whole of kLimit.
        ready.closeWriteEnd();
        // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions
        // returning void.
        EXPECT_EQ(ready.readByte(kLimit), kAcquired) << "the holder did not get the lock";
        return child;
    }

    // gtest builds a new fixture for each test, so no test sees the folders or lock files of
    // another.
    ScratchFolder scratch_;
};

TEST_F(NamedLockTest, AnotherProcessHoldingTheNameGivesHeldElsewhere) {
    const auto env = fallbackEnv();
    auto holder = holdInChild(env, "Zemrik-Sorvane");

    NamedLock lock(env);
    EXPECT_EQ(lock.tryLock("Zemrik-Sorvane"), LockResult::HeldElsewhere);
    EXPECT_EQ(lock.tryLock("Sorvane"), LockResult::Acquired) << "names are independent";
}

TEST_F(NamedLockTest, AProcessKilledWhileHoldingLeavesTheNameFree) {
    const auto env = fallbackEnv();
    auto holder = holdInChild(env, "Sorvane");
    // SIGKILL runs no destructors, so the name can only be freed by the system as the process
    // ends. Waiting for that end comes first, since the signal takes effect asynchronously; the
    // expected code is 128 + 9 = 137.
    holder.kill(SIGKILL);
    ASSERT_EQ(holder.waitForExit(kLimit), 128 + SIGKILL);

    NamedLock lock(env);
    EXPECT_EQ(lock.tryLock("Sorvane"), LockResult::Acquired);
}

// The pipes work as barriers: "start" holds the racers back until all are ready, "results"
// collects one byte from each, and "release" keeps the winner alive until the parent has read them
// all. The environment is the same in every round, so later rounds also run against what earlier
// ones left in the folder.
TEST_F(NamedLockTest, OfProcessesRacingForTheNameExactlyOneWins) {
    const auto env = fallbackEnv();
    constexpr int kRounds = 40;
    constexpr int kRacers = 3;
    for (int round = 0; round < kRounds; ++round) {
        Pipe start;
        Pipe results;
        Pipe release;
        std::vector<ChildProcess> racers;
        for (int i = 0; i < kRacers; ++i) {
            racers.push_back(ChildProcess::fork([&] {
                // End of file arrives only when every copy of a write end is closed, and a forked
                // racer inherits copies. A racer that kept its own would block itself and the
                // others until kLimit.
                start.closeWriteEnd();
                release.closeWriteEnd();
                start.readByte(kLimit);  // end of file: everyone starts together
                NamedLock lock(env);
                results.writeByte(code(lock.tryLock("Zemrik-Sorvane")));
                release.readByte(kLimit);  // holds the lock until every racer has tried
                return 0;
            }));
        }
        start.closeWriteEnd();
        // Leaves the racers as the only writers, so if they all end without reporting, the read
        // below returns empty straight away.
        results.closeWriteEnd();
        std::string outcomes;
        for (int i = 0; i < kRacers; ++i) {
            const auto result = results.readByte(kLimit);
            ASSERT_TRUE(result) << "a racer did not report, round " << round;
            outcomes += *result;
        }
        // Must come after the loop that reads the results. Released earlier, the winner could exit
        // and free the name before a slow racer tried, giving two 'A's.
        release.closeWriteEnd();
        for (auto& racer : racers) {
            EXPECT_EQ(racer.waitForExit(kLimit), 0);
        }
        ASSERT_EQ(std::count(outcomes.begin(), outcomes.end(), kAcquired), 1)
            << "round " << round << ": " << outcomes;
        // Together with the count above, this accepts "HAH" but not "UAH": a loser must see the
        // name as held, not fail for some other reason.
        ASSERT_EQ(std::count(outcomes.begin(), outcomes.end(), kHeldElsewhere), kRacers - 1)
            << "round " << round << ": " << outcomes;
    }
}

TEST_F(NamedLockTest, TheHolderAsksAgainAndKeepsIt) {
    NamedLock lock(fallbackEnv());
    ASSERT_EQ(lock.tryLock("Sorvane"), LockResult::Acquired);
    EXPECT_EQ(lock.tryLock("Sorvane"), LockResult::Acquired);
    // A second object in the same process must be refused too. A lock owned by the process as a
    // whole, such as a POSIX record lock, would let it through.
    EXPECT_EQ(NamedLock(fallbackEnv()).tryLock("Sorvane"), LockResult::HeldElsewhere)
        << "still held after being asked for again";
}

TEST_F(NamedLockTest, AProgramStartedByTheHolderDoesNotInheritTheLock) {
    const auto env = fallbackEnv();
    auto holder = std::make_unique<NamedLock>(env);
    ASSERT_EQ(holder->tryLock("Sorvane"), LockResult::Acquired);

    pid_t sleeper = -1;
    const char* argv[] = {"sleep", "60", nullptr};
    // The program starts while the lock is held, so a lock descriptor without close-on-exec would
    // be passed on to it and keep the name taken.
    ASSERT_EQ(
        ::posix_spawnp(&sleeper, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    holder.reset();  // the only holder left would be the started program, had it inherited it

    // Tried while "sleep" is still running; after the kill an inherited lock would be gone as well
    // and the test could not tell the difference.
    const auto result = NamedLock(env).tryLock("Sorvane");
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
    EXPECT_EQ(result, LockResult::Acquired);
}

TEST_F(NamedLockTest, NamesThatCouldLeaveTheFolderAreRefused) {
    NamedLock lock(fallbackEnv());
    // The last name is given its length, 3 + 1 + 4 = 8, to keep the zero byte inside it; without
    // the length the string would end at "Sor", a plain name.
    const std::vector<std::string> names = {
        "", "a/b", "../Sorvane", ".", "..", ".Sorvane", std::string("Sor\0vane", 8)};
    for (const auto& name : names) {
        EXPECT_EQ(lock.tryLock(name), LockResult::Unavailable) << "name: " << name;
    }
    // Refusing a name may or may not create the folder first; either is accepted as long as no
    // file is left in it.
    if (fs::exists(fallbackFolder())) {
        EXPECT_TRUE(fs::is_empty(fallbackFolder()));
    }
    // This is where "../Sorvane" would have ended up, one level above the fallback folder.
    EXPECT_FALSE(fs::exists(scratch_ / "Sorvane.lock"));
}

// Where the lock file goes.

TEST_F(NamedLockTest, UsesAPrivateRuntimeFolder) {
    const std::string runtime = scratch_ / "runtime";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    NamedLock lock(env(runtime));
    ASSERT_EQ(lock.tryLock("Sorvane"), LockResult::Acquired);
    EXPECT_TRUE(fs::is_regular_file(runtime + "/Sorvane.lock"));
    EXPECT_FALSE(fs::exists(fallbackFolder()));
}

TEST_F(NamedLockTest, WithoutAUsableRuntimeFolderCreatesAPrivateOneInTheCacheFolder) {
    const std::string shared = scratch_ / "shared";
    const std::string file = scratch_ / "file";
    const std::string foreign = scratch_ / "foreign";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    std::ofstream(file) << "x";
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }

    struct Case {
        const char* what;
        std::optional<std::string> runtime;
    };
    std::vector<Case> cases = {
        {"unset", std::nullopt},
        {"empty", std::string()},
        {"relative", std::string("runtime")},
        {"missing", scratch_ / "missing"},
        {"open to others", shared},
        {"a file", file},
    };
    if (root) {
        cases.push_back({"owned by another user", foreign});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cacheFolder());
        NamedLock lock(env(c.runtime));
        ASSERT_EQ(lock.tryLock("Sorvane"), LockResult::Acquired);
        EXPECT_TRUE(fs::is_regular_file(fallbackFolder() + "/Sorvane.lock"));
        EXPECT_EQ(permissions(fallbackFolder()), 0700u);
        EXPECT_EQ(permissions(cacheFolder()), 0700u) << "a cache folder made is private";
    }
}

TEST_F(NamedLockTest, AnUnsafeFallbackFolderIsNotUsed) {
    const std::string folder = fallbackFolder();
    const std::string elsewhere = scratch_ / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(cacheFolder().c_str(), 0700), 0);

    struct Case {
        const char* what;
        std::function<void()> make;
        bool needsRoot;
        const char* reason;  // how the user is told, after the folder's path
    };
    const std::vector<Case> cases = {
        {"a symlink to a private folder",
         [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0); }, false,
         " is a symbolic link"},
        {"a file", [&] { std::ofstream(folder) << "x"; }, false, " is not a folder"},
        {"open to others",
         [&] {
             ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
         },
         false, " is open to other users"},
        {"owned by another user",
         [&] {
             ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         },
         true, " belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            continue;  // only root can give a folder away
        }
        fs::remove_all(folder);
        c.make();
        NamedLock lock(fallbackEnv());
        EXPECT_EQ(lock.tryLock("Sorvane"), LockResult::Unavailable);
        EXPECT_EQ(lock.unavailableReason(),
                  "$XDG_RUNTIME_DIR is not set, and " + folder + c.reason);
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "followed the symlink";
    }
    fs::remove_all(folder);
}

TEST_F(NamedLockTest, NoFolderOrNoFileGivesUnavailable) {
    // The cache folder is a file, so nothing can be made under it.
    std::ofstream(cacheFolder()) << "x";
    EXPECT_EQ(NamedLock(fallbackEnv()).tryLock("Sorvane"), LockResult::Unavailable);
    fs::remove(cacheFolder());
    ASSERT_EQ(::mkdir(cacheFolder().c_str(), 0700), 0);

    // The lock file's name is taken by a folder.
    ASSERT_EQ(::mkdir(fallbackFolder().c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((fallbackFolder() + "/Sorvane.lock").c_str(), 0700), 0);
    EXPECT_EQ(NamedLock(fallbackEnv()).tryLock("Sorvane"), LockResult::Unavailable);
}

TEST(LockFolderTest, TheFallbackIsInTheUsersOwnCacheFolder) {
    struct Case {
        std::optional<std::string> cacheHome;
        std::optional<std::string> home;
        const char* expected;
    };
    const Case cases[] = {
        {std::string("/c/"), std::string("/h"), "/c/sorvane-host"},
        {std::nullopt, std::string("/h/"), "/h/.cache/sorvane-host"},
        {std::string("relative"), std::string("/h"), "/h/.cache/sorvane-host"},
        {std::string(), std::nullopt, ""},
        {std::nullopt, std::string("relative"), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fallbackLockFolder({std::nullopt, c.cacheHome, c.home, 1000, "host"}), c.expected)
            << "XDG_CACHE_HOME=" << c.cacheHome.value_or("(unset)")
            << " HOME=" << c.home.value_or("(unset)");
    }
    std::string why;
    EXPECT_EQ(openLockFolder({std::nullopt, std::nullopt, std::nullopt, 1000, "host"}, &why), -1);
    EXPECT_EQ(why, "$XDG_RUNTIME_DIR is not set, and neither $XDG_CACHE_HOME nor $HOME is set");
}

}  // namespace
}  // namespace sorvane

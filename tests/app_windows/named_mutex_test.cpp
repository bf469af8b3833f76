// SPDX-License-Identifier: MIT
// The single-instance guards over real named mutexes, across real processes under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "app/process_guard.h"
#include "app/windows/named_mutex.h"

namespace sorvane {

void PrintTo(LockResult result, std::ostream* out) {
    *out << (result == LockResult::Acquired        ? "Acquired"
             : result == LockResult::HeldElsewhere ? "HeldElsewhere"
                                                   : "Unavailable");
}

namespace win32 {
namespace {

constexpr DWORD kLimitMs = 30000;  // only bounds a hang; nothing here is timed
constexpr DWORD kAcquiredExit = 10;
constexpr DWORD kHeldElsewhereExit = 11;

// A name no other test or program uses.
std::string uniqueName(const std::string& what) {
    static std::atomic<int> counter{0};
    return "sorvane-test-" + what + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++counter);
}

std::string racerPath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path, length);
    return self.substr(0, self.find_last_of("\\/") + 1) + "app_windows_mutex_racer.exe";
}

// Whether another thread of this process could take the mutex now: false while this thread
// owns it.
bool freeForAnotherThread(const std::string& name) {
    return std::async(std::launch::async,
                      [&name] {
                          const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
                          if (mutex == nullptr) {
                              return false;
                          }
                          const bool free = WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
                          if (free) {
                              ReleaseMutex(mutex);
                          }
                          CloseHandle(mutex);
                          return free;
                      })
        .get();
}

bool exists(const std::string& name) {
    const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex != nullptr) {
        CloseHandle(mutex);
    }
    return mutex != nullptr;
}

// Helper processes that try one mutex at the same moment.
class Racers {
public:
    Racers(const std::string& mutexName, int count) : tag_(uniqueName("race")) {
        go_ = CreateEventA(nullptr, TRUE, FALSE, (tag_ + "-go").c_str());
        finish_ = CreateEventA(nullptr, TRUE, FALSE, (tag_ + "-finish").c_str());
        tried_ = CreateSemaphoreA(nullptr, 0, count, (tag_ + "-tried").c_str());
        std::string commandLine = "\"" + racerPath() + "\" " + mutexName + " " + tag_;
        for (int i = 0; i < count; ++i) {
            STARTUPINFOA startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION process{};
            std::string line = commandLine;
            if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process)) {
                CloseHandle(process.hThread);
                processes_.push_back(process.hProcess);
            }
        }
    }
    ~Racers() {
        SetEvent(finish_);
        for (const HANDLE process : processes_) {
            WaitForSingleObject(process, kLimitMs);
            CloseHandle(process);
        }
        CloseHandle(go_);
        CloseHandle(finish_);
        CloseHandle(tried_);
    }
    Racers(const Racers&) = delete;
    Racers& operator=(const Racers&) = delete;

    std::size_t started() const { return processes_.size(); }

    // Lets them all go and waits until each has tried.
    bool race() {
        SetEvent(go_);
        for (std::size_t i = 0; i < processes_.size(); ++i) {
            if (WaitForSingleObject(tried_, kLimitMs) != WAIT_OBJECT_0) {
                return false;
            }
        }
        return true;
    }

    // Lets them end, and gives their exit codes.
    std::vector<DWORD> finish() {
        SetEvent(finish_);
        std::vector<DWORD> codes;
        for (const HANDLE process : processes_) {
            DWORD code = 0;
            WaitForSingleObject(process, kLimitMs);
            GetExitCodeProcess(process, &code);
            codes.push_back(code);
        }
        return codes;
    }

    // Ends them all as a crash would.
    void kill() {
        for (const HANDLE process : processes_) {
            TerminateProcess(process, 3);
            WaitForSingleObject(process, kLimitMs);
        }
    }

private:
    std::string tag_;
    HANDLE go_ = nullptr;
    HANDLE finish_ = nullptr;
    HANDLE tried_ = nullptr;
    std::vector<HANDLE> processes_;
};

TEST(NamedMutexTest, ProcessesStartedTogetherLeaveOneHolder) {
    constexpr int kRacers = 4;
    for (int round = 0; round < 5; ++round) {
        const std::string name = uniqueName("guard");
        std::vector<DWORD> codes;
        {
            Racers racers(name, kRacers);
            ASSERT_EQ(racers.started(), static_cast<std::size_t>(kRacers));
            ASSERT_TRUE(racers.race());
            EXPECT_TRUE(exists(name));
            codes = racers.finish();
        }
        EXPECT_EQ(std::count(codes.begin(), codes.end(), kAcquiredExit), 1) << "round " << round;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), kHeldElsewhereExit), kRacers - 1)
            << "round " << round;
        // The mutex went with the last process that had it open.
        EXPECT_FALSE(exists(name));
    }
}

TEST(NamedMutexTest, AGuardEndsWithAProcessThatCrashes) {
    const std::string name = uniqueName("crash");
    {
        Racers holder(name, 1);
        ASSERT_EQ(holder.started(), 1u);
        ASSERT_TRUE(holder.race());
        HANDLE mutex = nullptr;
        EXPECT_EQ(openOrCreateNamedMutex(name, true, mutex), LockResult::HeldElsewhere);
        EXPECT_EQ(mutex, nullptr);
        holder.kill();
    }
    HANDLE mutex = nullptr;
    EXPECT_EQ(openOrCreateNamedMutex(name, true, mutex), LockResult::Acquired);
    ASSERT_NE(mutex, nullptr);
    CloseHandle(mutex);
}

// A copy that runs as administrator holds a mutex whose DACL lets only administrators in; a
// normal copy is refused access to it by both the open and the create. An empty DACL refuses
// everyone alike.
TEST(NamedMutexTest, AMutexThatRefusesAccessIsHeld) {
    const std::string name = uniqueName("denied");
    SECURITY_DESCRIPTOR descriptor{};
    ACL acl{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(InitializeAcl(&acl, sizeof acl, ACL_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    const HANDLE held = CreateMutexA(&attributes, TRUE, name.c_str());
    ASSERT_NE(held, nullptr);
    if (const HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str())) {
        CloseHandle(opened);
        CloseHandle(held);
        GTEST_SKIP() << "this system does not apply a mutex's DACL (Wine does not): the "
                        "decision is tested alone below";
    }
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    std::vector<DWORD> codes;
    {
        Racers second(name, 1);
        ASSERT_EQ(second.started(), 1u);
        ASSERT_TRUE(second.race());
        codes = second.finish();
    }
    EXPECT_EQ(codes, std::vector<DWORD>{kHeldElsewhereExit});
    CloseHandle(held);
}

// What the open and the create said, and what it means.
TEST(NamedMutexTest, TheDecisionFromTheOpenAndTheCreate) {
    struct Case {
        const char* what;
        bool opened;
        DWORD openError;
        bool created;
        DWORD createError;
        LockResult expected;
    };
    const Case cases[] = {
        {"found by the open", true, 0, false, 0, LockResult::HeldElsewhere},
        {"none: made here", false, ERROR_FILE_NOT_FOUND, true, 0, LockResult::Acquired},
        {"made meanwhile by another copy", false, ERROR_FILE_NOT_FOUND, true, ERROR_ALREADY_EXISTS,
         LockResult::HeldElsewhere},
        {"an elevated copy's, refused to the open", false, ERROR_ACCESS_DENIED, false, 0,
         LockResult::HeldElsewhere},
        {"an elevated copy's, refused to the create", false, ERROR_FILE_NOT_FOUND, false,
         ERROR_ACCESS_DENIED, LockResult::HeldElsewhere},
        {"a name that cannot be made", false, ERROR_PATH_NOT_FOUND, false, ERROR_PATH_NOT_FOUND,
         LockResult::Unavailable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lockResultOf(c.opened, c.openError, c.created, c.createError), c.expected)
            << c.what;
    }
}

// The process guard is created owned by the thread that starts the program, the title guard
// not owned. Nobody ever waits on either: what counts is that a second try finds them.
TEST(NamedMutexTest, TheProcessGuardIsOwnedTheTitleGuardIsNot) {
    const std::string title = uniqueName("title");
    {
        NamedMutexLock locks;
        ASSERT_EQ(locks.tryLock(kProcessGuardName), LockResult::Acquired);
        ASSERT_EQ(locks.tryLock(title), LockResult::Acquired);
        EXPECT_FALSE(freeForAnotherThread(kProcessGuardName));
        EXPECT_TRUE(freeForAnotherThread(title));
        // A second try, even from the same process, finds them held.
        EXPECT_EQ(locks.tryLock(kProcessGuardName), LockResult::HeldElsewhere);
        EXPECT_EQ(locks.tryLock(title), LockResult::HeldElsewhere);
        NamedMutexLock later;
        EXPECT_EQ(later.tryLock(title), LockResult::HeldElsewhere);
    }
    // They last as long as the object that holds them.
    EXPECT_FALSE(exists(kProcessGuardName));
    EXPECT_FALSE(exists(title));
}

// A name the system cannot make a mutex of (a namespace that does not exist) leaves no
// mutex, and the program starts all the same.
TEST(NamedMutexTest, ANameThatCannotBeMadeIsUnavailable) {
    HANDLE mutex = nullptr;
    EXPECT_EQ(openOrCreateNamedMutex("NoSuchNamespace\\" + uniqueName("bad"), true, mutex),
              LockResult::Unavailable);
    EXPECT_EQ(mutex, nullptr);
}

TEST(NamedMutexTest, BringingTheRunningCopyForwardIsTheWindowCodesHook) {
    NamedMutexLock withoutHook;
    withoutHook.bringRunningCopyForward("Sorvane");  // nothing to call: nothing happens
    std::vector<std::string> titles;
    NamedMutexLock locks([&titles](const std::string& title) { titles.push_back(title); });
    locks.bringRunningCopyForward("Sorvane");
    locks.setBringForward([&titles](const std::string& title) { titles.push_back(title + "!"); });
    locks.bringRunningCopyForward("Sorvane");
    EXPECT_EQ(titles, (std::vector<std::string>{"Sorvane", "Sorvane!"}));
}

}  // namespace
}  // namespace win32
}  // namespace sorvane

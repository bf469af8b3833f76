// SPDX-License-Identifier: MIT
// The user's hooks under Wine: cmd.exe from the system folder runs the command in the
// profile folder with the event's variables, a run is watched to its end, and a settings
// file whose folder lets Everyone write gives no commands.
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/windows/wide_text.h"
#include "fakes/temp_folder.h"
#include "hotkeys/windows/hook_launcher.h"

namespace sorvane::test {
namespace {

using namespace std::chrono_literals;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool waitFinished(const std::shared_ptr<IHookRun>& run) {
    for (int i = 0; i < 300 && !run->finished(); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    return run->finished();
}

// The profile folder of the runs, for the length of a test.
class ProfileFolder {
public:
    explicit ProfileFolder(const std::filesystem::path& folder) {
        wchar_t old[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", old, MAX_PATH);
        had_ = length > 0 && length < MAX_PATH;
        if (had_) {
            old_ = old;
        }
        SetEnvironmentVariableW(L"USERPROFILE", folder.wstring().c_str());
    }
    ~ProfileFolder() { SetEnvironmentVariableW(L"USERPROFILE", had_ ? old_.c_str() : nullptr); }

private:
    bool had_ = false;
    std::wstring old_;
};

TEST(Win32HookLauncher, RunsTheCommandInTheProfileFolderWithTheEventsVariables) {
    TempFolder folder;
    const ProfileFolder profile(folder.path());
    const std::string out = (folder.path() / "hook.out").string();
    SetEnvironmentVariableW(L"SORVANE_TARGET", L"left over");
    Win32HookLauncher launcher;
    const auto run = launcher.start(
        "OnSwitch",
        "echo %SORVANE_EVENT% %SORVANE_TARGET% %SORVANE_SOURCE%>\"" + out + "\"& cd>>\"" + out +
            "\"& echo printed& exit 4",
        {{"SORVANE_EVENT", "switch"}, {"SORVANE_TARGET", "pc4"}, {"SORVANE_SOURCE", "command"}});
    SetEnvironmentVariableW(L"SORVANE_TARGET", nullptr);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(waitFinished(run));
    const std::string written = readFile(out);
    EXPECT_EQ(written.substr(0, written.find('\r')), "switch pc4 command");
    const std::string cd = written.substr(written.find('\n') + 1);
    EXPECT_EQ(std::filesystem::path(cd.substr(0, cd.find('\r'))), folder.path());
}

TEST(Win32HookLauncher, StartsAndReturnsWhileTheCommandStillRuns) {
    TempFolder folder;
    const ProfileFolder profile(folder.path());
    const std::filesystem::path go = folder.path() / "go";
    // The command waits for a file that the test makes after start() has returned.
    Win32HookLauncher launcher;
    const auto run = launcher.start(
        "OnLine", "for /l %i in (1,1,100000) do @if exist \"" + go.string() + "\" exit 0", {});
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->finished());
    std::ofstream(go) << "go";
    EXPECT_TRUE(waitFinished(run));
}

// Gives `trustee` (a well-known account) the right to write in `path`, beside its owner.
void letWrite(const std::filesystem::path& path, WELL_KNOWN_SID_TYPE trustee) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    ASSERT_TRUE(CreateWellKnownSid(trustee, nullptr, sid, &size));
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(
        GetNamedSecurityInfoW(path.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &old, nullptr, &descriptor),
        ERROR_SUCCESS);
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = FILE_GENERIC_WRITE | FILE_ADD_FILE | FILE_DELETE_CHILD;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
    PACL changed = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &access, old, &changed), ERROR_SUCCESS);
    std::wstring name = path.wstring();
    ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, changed, nullptr),
              ERROR_SUCCESS);
    LocalFree(changed);
    LocalFree(descriptor);
}

TEST(Win32HookLauncher, AFolderThatLetsEveryoneWriteGivesNoCommands) {
    TempFolder folder;
    const std::filesystem::path shared = folder.path() / "shared";
    std::filesystem::create_directories(shared);
    const std::string settings = (shared / "sorvane.INI").string();
    std::ofstream(settings) << "[Hooks]\nOnSwitch=echo\n";
    Win32HookLauncher launcher;
    const std::string before = launcher.unsafeReason(settings);
    ASSERT_EQ(before, "") << "a folder of the user's own";

    letWrite(shared, WinWorldSid);
    const std::string reason = launcher.unsafeReason(settings);
    EXPECT_EQ(reason.rfind("its folder " + shared.string() + " can be written by ", 0), 0u)
        << reason;
    EXPECT_EQ(launcher.unsafeReason((shared / "missing.INI").string()), "");
}

TEST(Win32HookLauncher, AFileThatLetsEveryoneWriteGivesNoCommands) {
    TempFolder folder;
    const std::string settings = (folder.path() / "sorvane.INI").string();
    std::ofstream(settings) << "[Hooks]\nOnSwitch=echo\n";
    // Everyone, not a group such as Users: Wine keeps what it cannot store as the file's
    // own permissions only where those can say it.
    letWrite(settings, WinWorldSid);
    Win32HookLauncher launcher;
    const std::string reason = launcher.unsafeReason(settings);
    EXPECT_EQ(reason.rfind("the file " + settings + " can be written by ", 0), 0u) << reason;
}

}  // namespace
}  // namespace sorvane::test

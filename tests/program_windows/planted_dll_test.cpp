// SPDX-License-Identifier: MIT
// A hid.dll (and, beside the portable copy, a comctl32.dll) planted beside the program, as
// another user who can write to its folder would: beside a portable copy, and beside the
// installed copy in the user's own %LOCALAPPDATA%\Programs folder. The program loads the
// system's libraries, never those.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "sorvane_process.h"

namespace sorvane::test {
namespace {

std::wstring folderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}

// The planted library, built beside this test in a folder of its own.
std::wstring plantedLibrary() {
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return folderOf(std::wstring(self, length)) + L"\\planted\\hid.dll";
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs `sorvane.exe status` in `folder` (which lists the HID devices, so loads the HID
// library) and waits for it.
long runStatusIn(const std::wstring& folder) {
    const std::wstring exe = folder + L"\\sorvane.exe";
    std::wstring commandLine = L"\"" + exe + L"\" status";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        return -2;
    }
    CloseHandle(process.hThread);
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &code)) {
        TerminateProcess(process.hProcess, 99);
        code = static_cast<DWORD>(-1);
    }
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

TEST(PlantedLibrary, AHidDllBesideAPortableCopyIsNotLoaded) {
    ASSERT_TRUE(exists(plantedLibrary())) << "the planted library was not built";
    SorvaneProcess sorvane;
    const std::string ini = sorvane.iniPath();
    const std::wstring folder = folderOf(std::wstring(ini.begin(), ini.end()));
    ASSERT_TRUE(CopyFileW(plantedLibrary().c_str(), (folder + L"\\hid.dll").c_str(), FALSE));
    // The common controls are imported, bound by the manifest to the system's own.
    ASSERT_TRUE(CopyFileW(plantedLibrary().c_str(), (folder + L"\\comctl32.dll").c_str(), FALSE));
    const std::wstring mark = folder + L"\\planted-dll-ran";

    // The tray copy, through its search for the switch.
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());
    ASSERT_TRUE(sorvane.waitForLog(L"NO MORE USB", 8000));
    EXPECT_FALSE(exists(mark)) << "the tray copy ran a planted DLL";
    // A command, which lists the devices as well.
    EXPECT_NE(runStatusIn(folder), -2);
    EXPECT_FALSE(exists(mark)) << "the status command ran a planted DLL";
}

TEST(PlantedLibrary, AHidDllBesideTheInstalledCopyIsNotLoaded) {
    ASSERT_TRUE(exists(plantedLibrary())) << "the planted library was not built";
    wchar_t local[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
    const std::wstring programs = std::wstring(local) + L"\\Programs";
    const std::wstring folder = programs + L"\\Sorvane";
    CreateDirectoryW(programs.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring exe = folder + L"\\sorvane.exe";
    const std::wstring planted = folder + L"\\hid.dll";
    const std::wstring mark = folder + L"\\planted-dll-ran";
    DeleteFileW(mark.c_str());
    ASSERT_TRUE(CopyFileW(programPath().c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(plantedLibrary().c_str(), planted.c_str(), FALSE));
    const long code = runStatusIn(folder);
    const bool ran = exists(mark);
    DeleteFileW(mark.c_str());
    DeleteFileW(planted.c_str());
    DeleteFileW(exe.c_str());
    RemoveDirectoryW(folder.c_str());
    EXPECT_NE(code, -2) << "the installed copy could not be started";
    EXPECT_FALSE(ran) << "the installed copy ran the planted hid.dll";
}

}  // namespace
}  // namespace sorvane::test

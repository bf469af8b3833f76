// SPDX-License-Identifier: MIT
// Where the settings file goes on Windows: beside a portable copy, per user for a copy under
// Program Files.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hotkeys/ini_file.h"
#include "hotkeys/windows/settings_location.h"

namespace sorvane {
namespace {

const std::vector<std::string> kProgramFolders = {"C:\\Program Files", "C:\\Program Files (x86)"};
const std::string kAppData = "C:\\Users\\u\\AppData\\Roaming";
const std::string kPerUser = kAppData + "\\Sorvane\\sorvane.INI";

TEST(SettingsLocationTest, BesideAPortableCopyPerUserUnderProgramFiles) {
    struct Case {
        std::string exe;
        std::vector<std::string> folders;
        std::string appData;
        std::string expected;
    };
    const Case cases[] = {
        {"D:\\Tools\\sorvane.exe", kProgramFolders, kAppData, "D:\\Tools\\sorvane.INI"},
        {"C:\\Program Files\\Sorvane\\sorvane.exe", kProgramFolders, kAppData, kPerUser},
        {"C:\\Program Files (x86)\\Sorvane\\sorvane.exe", kProgramFolders, kAppData, kPerUser},
        {"C:\\Program Files\\sorvane.exe", kProgramFolders, kAppData, kPerUser},
        {"C:\\Program Files\\Zemrik\\Sorvane\\bin\\sorvane.exe", kProgramFolders, kAppData,
         kPerUser},
        // Windows does not mind letter case, nor a separator at the end, nor forward slashes.
        {"c:\\PROGRAM FILES\\Sorvane\\sorvane.exe", kProgramFolders, kAppData, kPerUser},
        {"C:\\Program Files\\Sorvane\\sorvane.exe", {"C:\\Program Files\\"}, kAppData, kPerUser},
        {"C:/Program Files/Sorvane/sorvane.exe", kProgramFolders, kAppData, kPerUser},
        // The file is named after the program.
        {"C:\\Program Files\\Sorvane\\kvm.exe", kProgramFolders, kAppData,
         kAppData + "\\Sorvane\\kvm.INI"},
        // Only whole folder names count, and only absolute folders.
        {"C:\\Program Files Extra\\sorvane.exe", kProgramFolders, kAppData,
         "C:\\Program Files Extra\\sorvane.INI"},
        {"C:\\Program Files\\..\\Tools\\sorvane.exe", kProgramFolders, kAppData,
         "C:\\Program Files\\..\\Tools\\sorvane.INI"},
        {"D:\\Program Files\\Sorvane\\sorvane.exe",
         {"Program Files", ""},
         kAppData,
         "D:\\Program Files\\Sorvane\\sorvane.INI"},
        {"C:\\Program Files", kProgramFolders, kAppData, "C:\\Program Files.INI"},
        // Nowhere per user to go: beside the program, as before.
        {"C:\\Program Files\\Sorvane\\sorvane.exe", kProgramFolders, "",
         "C:\\Program Files\\Sorvane\\sorvane.INI"},
        {"C:\\Program Files\\Sorvane\\sorvane.exe",
         {},
         kAppData,
         "C:\\Program Files\\Sorvane\\sorvane.INI"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseWindowsSettingsPath(c.exe, c.folders, c.appData), c.expected) << c.exe;
    }
}

std::string thisExecutable() {
    char path[MAX_PATH] = {};
    return std::string(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                          b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// This test program, run from the build folder, is a portable copy; once a Program Files
// folder of the environment holds it, it is an installed one.
TEST(SettingsLocationTest, ThisProcessFromItsBuildFolderAndAsIfInstalled) {
    const std::string exe = thisExecutable();
    const std::string stem = exe.substr(0, exe.rfind('.'));
    EXPECT_EQ(windowsSettingsPath(), stem + ".INI");

    const std::string folder = exe.substr(0, exe.find_last_of('\\'));
    const char* before = std::getenv("ProgramW6432");
    const std::string saved = before != nullptr ? before : "";
    ASSERT_EQ(_putenv(("ProgramW6432=" + folder).c_str()), 0);
    const std::string installed = windowsSettingsPath();
    _putenv(("ProgramW6432=" + saved).c_str());

    const std::string appData = std::getenv("APPDATA") != nullptr ? std::getenv("APPDATA") : "";
    ASSERT_FALSE(appData.empty());
    const std::string name = stem.substr(stem.find_last_of('\\') + 1) + ".INI";
    EXPECT_TRUE(equalNoCase(installed, appData + "\\Sorvane\\" + name)) << installed;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Paths are UTF-8, whatever the ANSI code page: a user name in Greek on a Western system.
TEST(SettingsLocationTest, NamesOutsideTheAnsiCodePage) {
    const std::string helen = "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7";  // the name Eleni
    EXPECT_EQ(
        chooseWindowsSettingsPath("D:\\" + helen + "\\sorvane.exe", kProgramFolders, kAppData),
        "D:\\" + helen + "\\sorvane.INI");
    EXPECT_EQ(chooseWindowsSettingsPath("C:\\Program Files\\Sorvane\\sorvane.exe", kProgramFolders,
                                        "C:\\Users\\" + helen + "\\AppData\\Roaming"),
              "C:\\Users\\" + helen + "\\AppData\\Roaming\\Sorvane\\sorvane.INI");
}

// A portable copy in a folder whose name the ANSI code page cannot hold finds itself and
// keeps its settings beside itself: the helper, copied there and run, writes them.
TEST(SettingsLocationTest, ACopyInANonLatinFolderKeepsItsSettings) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path folder =
        std::filesystem::path(temp) /
        (L"sorvane-\u0395\u03BB\u03AD\u03BD\u03B7-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    wchar_t self[MAX_PATH] = {};
    const std::filesystem::path here(
        std::wstring(self, GetModuleFileNameW(nullptr, self, MAX_PATH)));
    const std::filesystem::path helper = folder / L"settings_writer.exe";
    ASSERT_TRUE(CopyFileW((here.parent_path() / L"hotkeys_windows_settings_writer.exe").c_str(),
                          helper.c_str(), FALSE));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = L"\"" + helper.native() + L"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(readAll(folder / L"settings_writer.INI"), "[HotKey]\r\nKey0=1\r\n");
    std::filesystem::remove_all(folder);
}

// The core's own INI code writes the per-user file, making its folder, in the system's own
// line ends.
TEST(SettingsLocationTest, ThePerUserFileIsWrittenWithItsFolder) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string appData =
        std::string(temp) + "sorvane-settings-test-" + std::to_string(GetCurrentProcessId());
    std::filesystem::remove_all(appData);
    const std::string path = chooseWindowsSettingsPath("C:\\Program Files\\Sorvane\\sorvane.exe",
                                                       kProgramFolders, appData);
    ASSERT_EQ(path, appData + "\\Sorvane\\sorvane.INI");
    {
        IniFile ini(path);
        ini.WriteInteger("HotKey", "Key0", 1);
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(readAll(path), "[HotKey]\r\nKey0=1\r\n");
    EXPECT_EQ(IniFile(path).ReadInteger("HotKey", "Key0", -1), 1);
    std::filesystem::remove_all(appData);
}

}  // namespace
}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "hotkeys/windows/settings_location.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "hotkeys/narrow_path.h"
#include "hotkeys/settings_path.h"

namespace sorvane {

namespace fs = std::filesystem;

namespace {

// The path's parts (drive, root, folder names), without the empty one a trailing separator
// leaves.
std::vector<std::wstring> partsOf(const fs::path& path) {
    std::vector<std::wstring> parts;
    // Normalizing resolves "." and ".." by text alone, so "C:\A\..\B" yields the same parts as
    // "C:\B" without touching the disk.
    for (const fs::path& part : path.lexically_normal()) {
        if (!part.empty()) {
            parts.push_back(part.native());
        }
    }
    return parts;
}

// Compares ordinally and ignores case (the TRUE argument), so the result does not depend on the
// user's locale.
bool sameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Compares whole parts rather than characters, so "C:\Program Files2\a.exe" is not inside
// "C:\Program Files". The file must have more parts than the folder, so a folder is not inside
// itself.
bool isInside(const fs::path& file, const fs::path& folder) {
    const std::vector<std::wstring> fileParts = partsOf(file);
    const std::vector<std::wstring> folderParts = partsOf(folder);
    // A relative folder says nothing about where an installed copy lies.
    if (folderParts.empty() || !folder.is_absolute() || fileParts.size() <= folderParts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < folderParts.size(); ++i) {
        if (!sameName(fileParts[i], folderParts[i])) {
            return false;
        }
    }
    return true;
}

// Returns an empty string when the folder can't be found; callers take that as "no such folder".
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string narrow;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide))) {
        narrow = narrowFromPath(fs::path(wide));
    }
    // The buffer is ours to free whether or not the call succeeded, and freeing null does nothing.
    CoTaskMemFree(wide);
    return narrow;
}

// An unset variable gives an empty string, the same answer as a failed knownFolder.
std::string environmentValue(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? narrowFromPath(fs::path(value)) : std::string();
}

std::string executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            // A bare name has no folder, so it matches no install folder and the settings path
            // becomes the relative "sorvane.INI".
            return "sorvane.exe";
        }
        // A path that does not fit is cut off and the returned length equals the buffer size, so
        // only a smaller length proves it complete. Otherwise the buffer doubles, 260 to 520 and
        // so on, and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return narrowFromPath(fs::path(path));
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string chooseWindowsSettingsPath(const std::string& executablePath,
                                      const std::vector<std::string>& installFolders,
                                      const std::string& appData) {
    const fs::path executable = pathFromNarrow(executablePath);
    // With no per-user folder to write to, even an installed copy falls through to the path beside
    // the executable.
    if (!appData.empty()) {
        for (const std::string& folder : installFolders) {
            if (!folder.empty() && isInside(executable, pathFromNarrow(folder))) {
                // "C:\Program Files\X\sorvane.exe" with appData "D:\Roaming" gives
                // "D:\Roaming\Sorvane\sorvane.INI".
                fs::path perUser = pathFromNarrow(appData) / "Sorvane" / executable.filename();
                perUser.replace_extension(".INI");
                return narrowFromPath(perUser);
            }
        }
    }
    return settingsPathBesideExecutable(executablePath);
}

std::string windowsSettingsPath() {
    // These may repeat one another or be empty: the first match decides, and empty ones are
    // skipped. In a 32-bit process ProgramFiles names the x86 folder, and ProgramW6432 still gives
    // the 64-bit one.
    const std::vector<std::string> installFolders = {
        knownFolder(FOLDERID_ProgramFiles), knownFolder(FOLDERID_ProgramFilesX86),
        environmentValue(L"ProgramFiles"),  environmentValue(L"ProgramFiles(x86)"),
        environmentValue(L"ProgramW6432"),
    };
    std::string appData = knownFolder(FOLDERID_RoamingAppData);
    // The environment is asked only when the system lookup gave nothing.
    if (appData.empty()) {
        appData = environmentValue(L"APPDATA");
    }
    return chooseWindowsSettingsPath(executablePath(), installFolders, appData);
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "hotkeys/windows/hook_launcher.h"

#include <windows.h>

#include <aclapi.h>

#include <atomic>
#include <cwctype>
#include <thread>
#include <vector>

#include "base/diagnostics.h"
#include "base/windows/wide_text.h"

namespace sorvane {

namespace {

struct Run final : IHookRun {
    std::atomic<bool> done{false};
    bool finished() const override { return done.load(); }
};

void log(const std::string& text) {
    diagnose("hooks", Severity::Debug, text);
}

std::string lastErrorText() {
    return "error " + std::to_string(GetLastError());
}

// The user this process runs as, or an empty buffer.
std::vector<BYTE> processUser() {
    HANDLE token = nullptr;
    std::vector<BYTE> user;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return user;
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        user.clear();
    }
    CloseHandle(token);
    return user;
}

// The accounts that may change the user's files anyway: the user, the system and the
// administrators (who could as well change Sorvane itself).
bool trusted(PSID sid, PSID user) {
    return (user != nullptr && EqualSid(sid, user)) || IsWellKnownSid(sid, WinLocalSystemSid) ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

std::string accountName(PSID sid) {
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
        return utf8FromWide(name);
    }
    return "other users";
}

// Why another user could change what `path` holds ("the file" or "its folder" says which it
// is); empty when no one but this user, the system or the administrators can.
std::string writableByOthers(const std::string& path, const char* what) {
    const std::wstring wide = wideFromUtf8(path);
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "";
    }
    std::vector<BYTE> token = processUser();
    PSID user = token.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(token.data())->User.Sid;
    std::string reason;
    // Writing, adding to a folder, deleting or renaming, and taking over the access list.
    constexpr DWORD kChanges = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE |
                               WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    if (owner != nullptr && !trusted(owner, user)) {
        reason = std::string(what) + " " + path + " belongs to " + accountName(owner);
    } else if (dacl == nullptr) {
        reason = std::string(what) + " " + path +
                 " can be written by every user (it has no "
                 "access list)";
    } else {
        for (DWORD i = 0; i < dacl->AceCount && reason.empty(); ++i) {
            ACE_HEADER* header = nullptr;
            if (!GetAce(dacl, i, reinterpret_cast<void**>(&header)) ||
                header->AceType != ACCESS_ALLOWED_ACE_TYPE ||
                (header->AceFlags & INHERIT_ONLY_ACE) != 0) {
                continue;
            }
            auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
            PSID sid = &ace->SidStart;
            if ((ace->Mask & kChanges) != 0 && !trusted(sid, user)) {
                reason = std::string(what) + " " + path + " can be written by " + accountName(sid);
            }
        }
    }
    LocalFree(descriptor);
    return reason;
}

std::wstring upper(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

// This process's environment with `environment` put in: a block of "name=value" strings.
std::wstring environmentBlock(const HookEnvironment& environment) {
    std::vector<std::wstring> names;
    for (const auto& [key, value] : environment) {
        names.push_back(upper(wideFromUtf8(key)) + L"=");
    }
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';
         entry += std::wcslen(entry) + 1) {
        const std::wstring variable = entry;
        bool replaced = false;
        for (const std::wstring& name : names) {
            replaced = replaced || upper(variable.substr(0, name.size())) == name;
        }
        if (!replaced) {
            block += variable;
            block += L'\0';
        }
    }
    if (strings != nullptr) {
        FreeEnvironmentStringsW(strings);
    }
    for (const auto& [key, value] : environment) {
        block += wideFromUtf8(key) + L"=" + wideFromUtf8(value);
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// What a command prints comes in the OEM code page, as a console program's output does.
std::string fromOem(const std::string& bytes) {
    const int length =
        MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
    return utf8FromWide(wide);
}

}  // namespace

std::string Win32HookLauncher::unsafeReason(const std::string& settingsPath) {
    const std::wstring wide = wideFromUtf8(settingsPath);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return "";
    }
    std::string reason = writableByOthers(settingsPath, "the file");
    if (!reason.empty()) {
        return reason;
    }
    // Whoever can write the folder can put another file in the settings file's place.
    const std::size_t slash = settingsPath.find_last_of("\\/");
    const std::string folder =
        slash == std::string::npos ? std::string(".") : settingsPath.substr(0, slash);
    return writableByOthers(folder.empty() || folder.back() == ':' ? folder + "\\" : folder,
                            "its folder");
}

std::shared_ptr<IHookRun> Win32HookLauncher::start(const std::string& name,
                                                   const std::string& command,
                                                   const HookEnvironment& environment) {
    // cmd.exe of the system folder only, never one that the current folder or PATH offers.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        log(name + ": not started: no system folder");
        return nullptr;
    }
    const std::wstring shell = std::wstring(system) + L"\\cmd.exe";
    // /s /c "...": cmd takes what is between the outer quotes as the command, quotes and all.
    std::wstring line = L"\"" + shell + L"\" /d /s /c \"" + wideFromUtf8(command) + L"\"";
    std::wstring block = environmentBlock(environment);
    wchar_t home[MAX_PATH];
    const DWORD homeLength = GetEnvironmentVariableW(L"USERPROFILE", home, MAX_PATH);
    const wchar_t* folder = homeLength > 0 && homeLength < MAX_PATH ? home : nullptr;

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    if (output_ == Output::Log) {
        if (!CreatePipe(&outputRead, &outputWrite, &inherited, 0)) {
            log(name + ": not started: " + lastErrorText());
            CloseHandle(null);
            return nullptr;
        }
        SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null;
    startup.hStdOutput = outputWrite != nullptr ? outputWrite : null;
    startup.hStdError = startup.hStdOutput;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(shell.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP,
                       block.data(), folder, &startup, &process);
    const std::string startError = started ? "" : lastErrorText();
    CloseHandle(null);
    if (outputWrite != nullptr) {
        CloseHandle(outputWrite);
    }
    if (!started) {
        log(name + ": not started: " + startError);
        if (outputRead != nullptr) {
            CloseHandle(outputRead);
        }
        return nullptr;
    }
    CloseHandle(process.hThread);
    log(name + ": started (process " + std::to_string(process.dwProcessId) + "): " + command);
    auto run = std::make_shared<Run>();
    if (output_ == Output::Discard) {
        CloseHandle(process.hProcess);
        return run;
    }
    // The watcher ends with the command; a Sorvane that exits first takes it along, and the
    // command runs on.
    std::thread([run, name, processHandle = process.hProcess, outputRead] {
        std::string pending;
        char buffer[1024];
        DWORD got = 0;
        while (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            pending.append(buffer, got);
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string text = pending.substr(0, end);
                if (!text.empty() && text.back() == '\r') {
                    text.pop_back();
                }
                log(name + ": " + fromOem(text));
                pending.erase(0, end + 1);
            }
        }
        if (!pending.empty()) {
            log(name + ": " + fromOem(pending));
        }
        CloseHandle(outputRead);
        WaitForSingleObject(processHandle, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(processHandle, &code)) {
            log(name + ": exit status " + std::to_string(code));
        }
        CloseHandle(processHandle);
        run->done.store(true);
    }).detach();
    return run;
}

}  // namespace sorvane

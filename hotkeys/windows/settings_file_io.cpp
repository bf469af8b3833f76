// SPDX-License-Identifier: MIT
// The settings file on Windows: read through a handle that is checked to be a disk file,
// replaced through a file made with CREATE_NEW (which never opens what is already there, a
// link included), flushed, and moved over the target with MOVEFILE_WRITE_THROUGH.
// rand_s is declared only on request, before the first include of <stdlib.h>.
#define _CRT_RAND_S
#include "hotkeys/settings_file_io.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/windows/wide_text.h"

namespace sorvane {

namespace {

// Reads the settings file whole or reports why not, and replaces it so that the target changes
// only after the new content is written and flushed. Reading checks the path's attributes, opens a
// handle, checks that handle's type and size, and then reads in pieces. Replacing follows a link
// to its target, makes the folder, fills a temporary file beside the target and moves it into
// place. Handle closes what is open when either one returns early, and system error codes become
// message text.
std::string systemText(DWORD error) {
    return std::error_code(static_cast<int>(error), std::system_category()).message();
}

// Owns one handle. INVALID_HANDLE_VALUE stands for none, because CreateFileW reports failure with
// that value and not with null. Copying is deleted since two owners would close the same handle
// twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Lets replaceSettingsFile see a failed close, which the destructor would swallow. The handle
    // is marked invalid even then, so the destructor does not close it again. Call it only while
    // valid() is true.
    bool close() {
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// Either code means that there is no file yet; the second comes when a folder on the way is
// absent.
bool missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The file that a save changes: the path itself, or the final target of a symbolic link.
std::wstring finalPath(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    // Access 0 asks for metadata only. Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the
    // link, and the backup flag lets it succeed on a directory too.
    Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return path;
    }
    wchar_t buffer[32768];
    const DWORD length = GetFinalPathNameByHandleW(file.get(), buffer, 32768,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // Zero is a failure, and a length of 32768 or more is the size that would have been needed,
    // with no path in the buffer. Both fall back to the path as given.
    return length > 0 && length < 32768 ? std::wstring(buffer, length) : path;
}

// An unpredictable name beside the target (rand_s draws from the system's random source).
std::wstring freshName(const std::wstring& target) {
    static const wchar_t alphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name = target + L".";
    for (int i = 0; i < 12; ++i) {
        unsigned int random = 0;
        rand_s(&random);
        // The array counts its terminating null, so 37 elements less 1 leave 36 characters, and
        // the index runs from 0 to 35.
        name += alphabet[random % (sizeof alphabet / sizeof alphabet[0] - 1)];
    }
    return name + L".tmp";
}

}  // namespace

SettingsFileRead readSettingsFile(const std::string& path) {
    SettingsFileRead result;
    const std::wstring wide = wideFromUtf8(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A missing file is no failure: the result goes back with its default status and no
        // reason.
        if (!missing(error)) {
            result.status = SettingsFileRead::Status::Failed;
            result.reason = systemText(error);
        }
        return result;
    }
    // From here on every early return means failure; only a read that reaches the end of the file
    // changes the status.
    result.status = SettingsFileRead::Status::Failed;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        result.reason = kNotARegularFile;
        return result;
    }
    Handle file(CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        result.reason = systemText(GetLastError());
        return result;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)) {
        result.reason = kNotARegularFile;
        return result;
    }
    if (static_cast<std::uintmax_t>(size.QuadPart) > kMaxSettingsFileSize) {
        result.reason = kTooLargeFile;
        return result;
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
            result.reason = systemText(GetLastError());
            return result;
        }
        if (read == 0) {
            break;
        }
        content.append(buffer, read);
        // The handle shares writing, so the file can grow after the size check above. Checking
        // after each piece keeps the content from running past the limit by more than one buffer.
        if (content.size() > kMaxSettingsFileSize) {
            result.reason = kTooLargeFile;
            return result;
        }
    }
    result.status = SettingsFileRead::Status::Read;
    result.content = std::move(content);
    return result;
}

IniWriteResult replaceSettingsFile(const std::string& path, const std::string& content) {
    const std::wstring target = finalPath(wideFromUtf8(path));
    const std::size_t separator = target.find_last_of(L"\\/");
    // A bare file name has no separator, and one at position 0 has no folder name before it, so
    // neither needs a folder made.
    if (separator != std::wstring::npos && separator > 0) {
        std::error_code made;
        std::filesystem::create_directories(target.substr(0, separator), made);
        if (made) {
            return writeFailure(made.message());
        }
    }
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return writeFailure(kNotARegularFile);
        }
        // Refused before a temporary file is made, so nothing has to be cleaned up.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return writeFailure(kReadOnlyFile);
        }
    } else if (!missing(GetLastError())) {
        return writeFailure(systemText(GetLastError()));
    }

    std::wstring temporary;
    HANDLE made = INVALID_HANDLE_VALUE;
    // Only a name that is already taken is worth another try, up to 100 in all; any other error
    // returns at once.
    for (int attempt = 0; attempt < 100 && made == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = freshName(target);
        made = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return writeFailure(systemText(GetLastError()));
        }
    }
    if (made == INVALID_HANDLE_VALUE) {
        return writeFailure(systemText(ERROR_FILE_EXISTS));
    }
    Handle file(made);
    DWORD failed = 0;
    std::size_t written = 0;
    while (failed == 0 && written < content.size()) {
        DWORD chunk = 0;
        // WriteFile takes a 32-bit count, so the content goes in pieces of at most 1 MiB:
        // 2,500,000 bytes go as 1,048,576, 1,048,576 and 402,848. Empty content skips the loop and
        // leaves an empty file.
        const DWORD wanted =
            static_cast<DWORD>(std::min<std::size_t>(content.size() - written, 1 << 20));
        if (!WriteFile(file.get(), content.data() + written, wanted, &chunk, nullptr)) {
            failed = GetLastError();
        }
        written += chunk;
    }
    if (failed == 0 && !FlushFileBuffers(file.get())) {
        failed = GetLastError();
    }
    // Closed after a failure too, because the file was opened without sharing and could be neither
    // moved nor deleted while open. The earliest error is the one kept.
    if (!file.close() && failed == 0) {
        failed = GetLastError();
    }
    if (failed == 0 && !MoveFileExW(temporary.c_str(), target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failed = GetLastError();
    }
    if (failed != 0) {
        DeleteFileW(temporary.c_str());
        return writeFailure(systemText(failed));
    }
    return {};
}

}  // namespace sorvane

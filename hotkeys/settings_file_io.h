// SPDX-License-Identifier: MIT
// Reading and replacing the settings file, the part of it that each platform does its own
// way (hotkeys/linux/settings_file_io.cpp, hotkeys/windows/settings_file_io.cpp).
//
// The file may sit in a folder that other users can write to (a portable copy in a shared
// folder), so a save never opens a name that someone else could have made first: the new
// content goes to a fresh file made under an unpredictable name that must not exist yet,
// which is then renamed over the settings file. A settings file that is a link is kept a
// link: the save goes to its target, beside which the rename happens. The target keeps its
// permission bits, and a read-only file is left as it is.
#pragma once

#include <cstdint>
#include <string>

#include "hotkeys/ini_file.h"

namespace sorvane {

// A settings file is a few lines; anything bigger than this is not one.
inline constexpr std::uintmax_t kMaxSettingsFileSize = std::uintmax_t{1024} * 1024;

struct SettingsFileRead {
    enum class Status {
        Read,     // `content` holds the whole file
        Missing,  // there is no file (nor any folder) by that name
        Failed,   // something is there but could not be read: `reason` says why
    };
    Status status = Status::Missing;
    std::string content;
    std::string reason;
};

// Reads the whole file. Only a regular file of at most kMaxSettingsFileSize bytes is read;
// anything else (a FIFO, a device, a folder) is never opened.
SettingsFileRead readSettingsFile(const std::string& path);

// Replaces the file's content with `content`, creating the file (and its folder) when there
// is none. On failure the file on disk is as it was and no temporary file is left.
IniWriteResult replaceSettingsFile(const std::string& path, const std::string& content);

// A failed write for the user to read: the system's words without a closing full stop.
IniWriteResult writeFailure(const std::string& reason);

// The reasons that are Sorvane's own rather than the system's.
inline constexpr const char* kNotARegularFile = "it is not a regular file";
inline constexpr const char* kReadOnlyFile = "the file is read-only";
inline constexpr const char* kTooLargeFile = "it is larger than a settings file can be";

}  // namespace sorvane

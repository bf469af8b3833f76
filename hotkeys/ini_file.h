// SPDX-License-Identifier: MIT
// A small INI file: "[Section]" lines, then "Key=Value" lines. Read whole when opened and
// written back whole, through a temporary file, when released after a change, so the file on
// disk is never half-written. Section and key names compare without regard to case, as
// Windows does; lines this code does not understand are kept as they are.
#pragma once

#include <string>
#include <vector>

namespace sorvane {

// The line end of the system's own text files: "\n" on Linux, "\r\n" on Windows (made in
// hotkeys/<platform>/file_conventions.cpp).
const char* systemNewline();

class IniFile {
public:
    // Opens the file; a missing or unreadable file reads as empty.
    explicit IniFile(std::string path);
    // Releases the file, writing it back when something changed.
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The value as a decimal integer, or `fallback` when the key is missing or its value is
    // not an integer.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
    void WriteInteger(const std::string& section, const std::string& key, int value);

    // Writes the changes now. False when the file could not be written; the change is then
    // lost and the file on disk stays as it was.
    bool UpdateFile();

private:
    // Index of the line holding the key in the section, or -1.
    long FindKey(const std::string& section, const std::string& key) const;
    // Index of the section's header line, or -1.
    long FindSection(const std::string& section) const;

    std::string path_;
    std::vector<std::string> lines_;
    // A file keeps the line ends it has; a new one gets the system's own.
    std::string newline_ = systemNewline();
    bool byteOrderMark_ = false;  // kept when the file is written back
    bool dirty_ = false;
};

}  // namespace sorvane

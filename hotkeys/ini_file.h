// SPDX-License-Identifier: MIT
// A small INI file: "[Section]" lines, then "Key=Value" lines. Read whole when opened and
// written back whole, through a temporary file, when asked to (UpdateFile), so the file on
// disk is never half-written. Section and key names compare without regard to case, as
// Windows does; lines this code does not understand are kept as they are, and so is the
// file's encoding (UTF-8, with or without its mark, or UTF-16 with its mark). How the file
// is read and replaced safely is in hotkeys/settings_file_io.h.
#pragma once

#include <string>
#include <vector>

namespace sorvane {

// The line end of the system's own text files: "\n" on Linux, "\r\n" on Windows (made in
// hotkeys/<platform>/file_conventions.cpp).
const char* systemNewline();

// The answer to a write: whether the file on disk now holds the changes, and if not, why, as
// the system put it ("Permission denied").
struct IniWriteResult {
    bool ok = true;
    std::string reason;  // empty when ok

    explicit operator bool() const { return ok; }
};

class IniFile {
public:
    // Opens the file; a missing file reads as empty. So does a file that is there but cannot
    // be read, which is then never written over (ReadFailure says why it was not read).
    explicit IniFile(std::string path);
    // Releases the file. What was not written with UpdateFile is lost.
    ~IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The value as a decimal integer, or `fallback` when the key is missing or its value is
    // not an integer.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // The value as written after the equals sign, blanks around it removed, or `fallback`
    // when the key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;

    // Writes the changes, if any. When the file cannot be written the file on disk stays as
    // it was, and the changes are kept here for another try. A file that could not be read,
    // or that is read-only, is not written.
    IniWriteResult UpdateFile();

    // Why the file, which is there, could not be read ("Permission denied"); empty when it was
    // read or is missing.
    const std::string& ReadFailure() const { return readFailure_; }

private:
    // Index of the line holding the key in the section, or -1.
    long FindKey(const std::string& section, const std::string& key) const;
    // Index of the section's header line, or -1.
    long FindSection(const std::string& section) const;

    std::string path_;
    std::vector<std::string> lines_;
    // A file keeps the line ends it has; a new one gets the system's own.
    std::string newline_ = systemNewline();
    // Kept when the file is written back.
    enum class Encoding { Utf8, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };
    Encoding encoding_ = Encoding::Utf8;
    std::string readFailure_;
    bool dirty_ = false;
};

}  // namespace sorvane

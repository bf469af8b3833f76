// SPDX-License-Identifier: MIT
#include "hotkeys/ini_file.h"

#include "base/decimal_integer.h"
#include "hotkeys/narrow_path.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace sorvane {

namespace {

// A settings file is a few lines; anything bigger than this is not ours and is read as empty.
constexpr std::uintmax_t kMaxFileSize = 1024 * 1024;
// Written back as it was read: dropping it would make whatever follows it (even a second
// mark) the start of the file, and the file would read differently the next time.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

std::string trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The name of a "[Section]" line, or false for any other line.
bool sectionName(const std::string& line, std::string& name) {
    const std::string trimmed = trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[') {
        return false;
    }
    const std::size_t close = trimmed.find(']');
    if (close == std::string::npos) {
        return false;
    }
    name = trim(trimmed.substr(1, close - 1));
    return true;
}

// Splits a "Key=Value" line; false for lines without '=' and for comments.
bool keyValue(const std::string& line, std::string& key, std::string& value) {
    const std::string trimmed = trim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') {
        return false;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    key = trim(trimmed.substr(0, equals));
    value = trim(trimmed.substr(equals + 1));
    return true;
}

// What went wrong in the last call that set errno; a stream that failed without saying why
// reads as an input/output error.
std::error_code lastError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

IniWriteResult failure(const std::error_code& error) {
    // Some systems end their messages with a full stop or a line end; the user reads the
    // reason inside a sentence.
    std::string reason = error.message();
    while (!reason.empty() &&
           (reason.back() == '.' || std::isspace(static_cast<unsigned char>(reason.back())))) {
        reason.pop_back();
    }
    return {false, reason};
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    std::error_code error;
    const std::filesystem::path file = pathFromNarrow(path_);
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > kMaxFileSize || error) {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.compare(0, 3, kByteOrderMark) == 0) {
        content.erase(0, 3);
        byteOrderMark_ = true;
    }
    // The first line end decides; a file with none gets the system's own.
    const std::size_t firstNewline = content.find('\n');
    if (firstNewline != std::string::npos) {
        newline_ = firstNewline > 0 && content[firstNewline - 1] == '\r' ? "\r\n" : "\n";
    }
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines_.push_back(std::move(line));
        start = end + 1;
    }
}

long IniFile::FindSection(const std::string& section) const {
    std::string name;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (sectionName(lines_[i], name) && equalNoCase(name, section)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

long IniFile::FindKey(const std::string& section, const std::string& key) const {
    const long header = FindSection(section);
    if (header < 0) {
        return -1;
    }
    std::string name;
    std::string value;
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
        if (sectionName(lines_[i], name)) {
            break;
        }
        if (keyValue(lines_[i], name, value) && equalNoCase(name, key)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
    const long line = FindKey(section, key);
    std::string name;
    std::string text;
    int value = 0;
    if (line >= 0 && keyValue(lines_[static_cast<std::size_t>(line)], name, text) &&
        parseDecimalInteger(text, value)) {
        return value;
    }
    return fallback;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const long line = FindKey(section, key);
    std::string name;
    std::string text;
    if (line >= 0 && keyValue(lines_[static_cast<std::size_t>(line)], name, text)) {
        return text;
    }
    return fallback;
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    const std::string entry = key + "=" + std::to_string(value);
    const long line = FindKey(section, key);
    if (line >= 0) {
        lines_[static_cast<std::size_t>(line)] = entry;
    } else {
        const long header = FindSection(section);
        if (header < 0) {
            lines_.push_back("[" + section + "]");
            lines_.push_back(entry);
        } else {
            // After the section's last key, before any blank lines that end it.
            std::size_t at = static_cast<std::size_t>(header) + 1;
            std::string name;
            std::size_t lastContent = at;
            for (; at < lines_.size() && !sectionName(lines_[at], name); ++at) {
                if (!trim(lines_[at]).empty()) {
                    lastContent = at + 1;
                }
            }
            lines_.insert(lines_.begin() + static_cast<long>(lastContent), entry);
        }
    }
    dirty_ = true;
}

IniWriteResult IniFile::UpdateFile() {
    if (!dirty_) {
        return {};
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target = pathFromNarrow(path_);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
        if (error) {
            return failure(error);
        }
    }
    // Written beside the file and then renamed over it, so that the file is either the old
    // one or the new one, never a part of either.
    const fs::path temporary = pathFromNarrow(path_ + ".new");
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return failure(lastError());
        }
        if (byteOrderMark_) {
            out << kByteOrderMark;
        }
        for (const std::string& line : lines_) {
            out << line << newline_;
        }
        errno = 0;
        out.flush();
        if (!out) {
            const std::error_code writing = lastError();
            out.close();
            fs::remove(temporary, error);
            return failure(writing);
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        const std::error_code renaming = error;
        fs::remove(temporary, error);
        return failure(renaming);
    }
    dirty_ = false;
    return {};
}

}  // namespace sorvane

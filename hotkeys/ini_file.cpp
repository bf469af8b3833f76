// SPDX-License-Identifier: MIT
#include "hotkeys/ini_file.h"

#include "base/decimal_integer.h"
#include "base/utf_text.h"
#include "hotkeys/settings_file_io.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace sorvane {

namespace {

// Written back as it was read: dropping it would make whatever follows it (even a second
// mark) the start of the file, and the file would read differently the next time.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kUtf16LittleEndianMark = "\xFF\xFE";
constexpr const char* kUtf16BigEndianMark = "\xFE\xFF";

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

// UTF-16 text (without its mark) as UTF-8; false when it is cut or holds a lone surrogate.
bool utf8FromUtf16(std::string_view bytes, bool bigEndian, std::string& text) {
    if (bytes.size() % 2 != 0) {
        return false;
    }
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if (isHighSurrogate(unit)) {
            if (i + 2 >= bytes.size() || !isLowSurrogate(unitAt(i + 2))) {
                return false;
            }
            appendUtf8(text, codePointFromSurrogates(unit, unitAt(i + 2)));
            i += 2;
        } else if (isLowSurrogate(unit)) {
            return false;
        } else {
            appendUtf8(text, unit);
        }
    }
    return true;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    SettingsFileRead read = readSettingsFile(path_);
    if (read.status == SettingsFileRead::Status::Failed) {
        readFailure_ = std::move(read.reason);
        return;
    }
    std::string content = std::move(read.content);
    if (content.compare(0, 3, kByteOrderMark) == 0) {
        content.erase(0, 3);
        encoding_ = Encoding::Utf8WithMark;
    } else if (content.compare(0, 2, kUtf16LittleEndianMark) == 0 ||
               content.compare(0, 2, kUtf16BigEndianMark) == 0) {
        // What Windows editors save as "Unicode": read as its text, written back the same.
        const bool bigEndian = content[0] == '\xFE';
        std::string text;
        if (!utf8FromUtf16(std::string_view(content).substr(2), bigEndian, text)) {
            readFailure_ = "it is not valid UTF-16 text";
            return;
        }
        content = std::move(text);
        encoding_ = bigEndian ? Encoding::Utf16BigEndian : Encoding::Utf16LittleEndian;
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
    // A file that is there but could not be read is the user's, and what it holds is unknown:
    // writing only what this copy knows would lose the rest.
    if (!readFailure_.empty()) {
        return writeFailure(readFailure_);
    }
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += newline_;
    }
    std::string content;
    switch (encoding_) {
        case Encoding::Utf8:
            content = std::move(text);
            break;
        case Encoding::Utf8WithMark:
            content = kByteOrderMark + text;
            break;
        case Encoding::Utf16LittleEndian:
        case Encoding::Utf16BigEndian: {
            // The lines came from valid UTF-16 and the keys written are ASCII.
            const std::optional<std::u16string> units = utf8ToUtf16(text, text.size());
            if (!units) {
                return writeFailure("a line is not valid text");
            }
            const bool bigEndian = encoding_ == Encoding::Utf16BigEndian;
            content = bigEndian ? kUtf16BigEndianMark : kUtf16LittleEndianMark;
            for (const char16_t unit : *units) {
                const char high = static_cast<char>(unit >> 8);
                const char low = static_cast<char>(unit & 0xFF);
                content += bigEndian ? high : low;
                content += bigEndian ? low : high;
            }
            break;
        }
    }
    IniWriteResult written = replaceSettingsFile(path_, content);
    if (written) {
        dirty_ = false;
    }
    return written;
}

IniWriteResult writeFailure(const std::string& system) {
    // Some systems end their messages with a full stop or a line end; the user reads the
    // reason inside a sentence.
    std::string reason = system;
    while (!reason.empty() &&
           (reason.back() == '.' || std::isspace(static_cast<unsigned char>(reason.back())))) {
        reason.pop_back();
    }
    return {false, reason};
}

}  // namespace sorvane

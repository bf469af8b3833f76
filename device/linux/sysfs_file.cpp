// SPDX-License-Identifier: MIT
#include "device/linux/sysfs_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "device/linux/unique_fd.h"

namespace sorvane {
namespace {

// A carriage return is not blank here, so parseNumber refuses text such as "12\r".
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes plain digits only: a sign, a "0x" prefix or a blank between digits gives nothing, as does
// text that is empty once trimmed. In base 16, "2101\n" becomes 0x2101.
std::optional<std::uint32_t> parseNumber(std::string_view text, unsigned base, std::uint32_t max) {
    text = trimmed(text);
    if (text.empty()) {
        return std::nullopt;
    }
    // 64 bits wide so that a step cannot wrap: value is at most max, a 32-bit number, before each
    // multiplication by at most 16.
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
        // Checked after each digit, so endless digits stop early. With max 0xFF, hex "100" goes 1,
        // 0x10, 0x100 and is refused, while "00ff" passes.
        if (value > max) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::string> readSysfsFile(const std::filesystem::path& path, std::size_t cap) {
    // O_NONBLOCK keeps a fifo planted in the tree from hanging the scan; it changes nothing
    // for regular files.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat info = {};
    // Asks about the open descriptor, not the path, so the file checked is the very one read
    // below.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // Sysfs reports a page as the size of every attribute; only read() tells the truth.
    std::string content(cap, '\0');
    std::size_t filled = 0;
    // One read() may return less than asked for, so the loop runs until end of file or a full
    // buffer. Content beyond cap is cut off without any sign to the caller.
    while (filled < cap) {
        const ssize_t n = ::read(file.get(), content.data() + filled, cap - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A failure midway drops what was already read, so a caller never takes part of an
            // attribute for the whole.
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    content.resize(filled);
    return content;
}

std::string_view withoutTrailingNewline(std::string_view text) {
    // Removes one line feed at most: "ab\n\n" keeps its first. The result points into the caller's
    // text and must not outlive it.
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::uint32_t> parseHexAttribute(std::string_view text, std::uint32_t max) {
    return parseNumber(text, 16, max);
}

std::optional<std::uint32_t> parseDecimalAttribute(std::string_view text, std::uint32_t max) {
    return parseNumber(text, 10, max);
}

}  // namespace sorvane

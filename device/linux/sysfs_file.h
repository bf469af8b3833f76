// SPDX-License-Identifier: MIT
// Reading sysfs attributes without trusting them: a size cap, regular files only, and
// parsers for the number formats the kernel prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// Sysfs text attributes are at most a page; report descriptors at most 4096 bytes.
inline constexpr std::size_t kSysfsReadCap = 4096;

// The first `cap` bytes of a regular file, or nothing when it cannot be opened or read or is
// not a regular file (a folder, a pipe that would block, a device).
std::optional<std::string> readSysfsFile(const std::filesystem::path& path,
                                         std::size_t cap = kSysfsReadCap);

// The text with one trailing line feed removed, as sysfs prints "%s\n".
std::string_view withoutTrailingNewline(std::string_view text);

// A number the kernel printed in hex ("%04x", "%02x") or decimal ("%2d", with its padding
// spaces), surrounded by optional blanks and a line feed. Nothing when the text holds
// anything else or the value does not fit `max`.
std::optional<std::uint32_t> parseHexAttribute(std::string_view text,
                                               std::uint32_t max = 0xFFFFFFFFu);
std::optional<std::uint32_t> parseDecimalAttribute(std::string_view text,
                                                   std::uint32_t max = 0xFFFFFFFFu);

}  // namespace sorvane

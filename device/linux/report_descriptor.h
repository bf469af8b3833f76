// SPDX-License-Identifier: MIT
// What the HID layer needs to know from a report descriptor: its top-level Application
// collections, in order, and the report ids each one uses. The descriptor comes from the
// device, so the parser trusts nothing in it: it never reads past the buffer, skips what it
// does not understand and stops at a truncated item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// The kernel never hands out a descriptor larger than this; neither do we parse one.
inline constexpr std::size_t kMaxReportDescriptorSize = 4096;

struct TopLevelCollection {
    // Report ids named inside the collection or in effect at one of its Input, Output or
    // Feature items, in first-seen order, each once. Empty when the descriptor uses no ids.
    std::vector<std::uint8_t> reportIds;
};

struct ReportDescriptorSummary {
    std::vector<TopLevelCollection> collections;
    // True when any valid Report ID item appears, so every report starts with its id.
    bool usesReportIds = false;
};

// Pure function: no I/O. Only the first kMaxReportDescriptorSize bytes are looked at.
ReportDescriptorSummary parseReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace sorvane

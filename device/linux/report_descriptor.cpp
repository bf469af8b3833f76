// SPDX-License-Identifier: MIT
#include "device/linux/report_descriptor.h"

#include <algorithm>

namespace sorvane {
namespace {

// A long item: prefix, data size, tag, then the data. Nothing in HID 1.x defines one, so
// they are only skipped.
constexpr std::uint8_t kLongItemPrefix = 0xFE;

constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;

constexpr unsigned kMainInput = 0x8;
constexpr unsigned kMainOutput = 0x9;
constexpr unsigned kMainCollection = 0xA;
constexpr unsigned kMainFeature = 0xB;
constexpr unsigned kMainEndCollection = 0xC;

constexpr unsigned kGlobalReportId = 0x8;
constexpr unsigned kGlobalPush = 0xA;
constexpr unsigned kGlobalPop = 0xB;

constexpr std::uint32_t kApplicationCollection = 0x01;

// Push saves the global state (here: only the report id), Pop brings it back. Real
// descriptors use one or two levels. Every push is saved, however deep: each takes at least
// one byte of a descriptor of at most kMaxReportDescriptorSize bytes, which bounds the stack,
// and dropping one would make its Pop bring back the wrong id.
void addOnce(std::vector<std::uint8_t>& ids, std::uint8_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
    }
}

}  // namespace

ReportDescriptorSummary parseReportDescriptor(std::span<const std::uint8_t> descriptor) {
    const auto bytes = descriptor.first(std::min(descriptor.size(), kMaxReportDescriptorSize));

    ReportDescriptorSummary summary;
    std::size_t depth = 0;       // collection nesting; at most one level per byte
    bool inTopLevel = false;     // inside a top-level Application collection
    std::uint8_t currentId = 0;  // the report id in effect, 0 while there is none
    std::vector<std::uint8_t> pushed;

    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::uint8_t prefix = bytes[pos];
        const std::size_t left = bytes.size() - pos - 1;  // bytes after the prefix

        if (prefix == kLongItemPrefix) {
            if (left < 2 || left - 2 < bytes[pos + 1]) {
                break;  // truncated at the end: nothing more to learn
            }
            pos += 3 + std::size_t{bytes[pos + 1]};
            continue;
        }

        const unsigned sizeCode = prefix & 0x3u;
        const std::size_t dataSize = sizeCode == 3 ? 4 : sizeCode;
        if (left < dataSize) {
            break;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < dataSize; ++i) {
            value |= std::uint32_t{bytes[pos + 1 + i]} << (8 * i);
        }
        pos += 1 + dataSize;

        const unsigned type = (prefix >> 2) & 0x3u;
        const unsigned tag = prefix >> 4;

        if (type == kTypeMain) {
            switch (tag) {
                case kMainCollection:
                    if (depth == 0 && value == kApplicationCollection) {
                        summary.collections.emplace_back();
                        inTopLevel = true;
                    }
                    ++depth;
                    break;
                case kMainEndCollection:
                    // A stray End Collection at the top level closes nothing.
                    if (depth > 0) {
                        --depth;
                        if (depth == 0) {
                            inTopLevel = false;
                        }
                    }
                    break;
                case kMainInput:
                case kMainOutput:
                case kMainFeature:
                    if (inTopLevel && currentId != 0) {
                        addOnce(summary.collections.back().reportIds, currentId);
                    }
                    break;
                default:
                    break;
            }
        } else if (type == kTypeGlobal) {
            switch (tag) {
                case kGlobalReportId:
                    // 0 is reserved and ids are one byte: the kernel refuses such a
                    // descriptor; here the item is just ignored.
                    if (value >= 1 && value <= 0xFF) {
                        currentId = static_cast<std::uint8_t>(value);
                        summary.usesReportIds = true;
                        if (inTopLevel) {
                            addOnce(summary.collections.back().reportIds, currentId);
                        }
                    }
                    break;
                case kGlobalPush:
                    pushed.push_back(currentId);
                    break;
                case kGlobalPop:
                    if (!pushed.empty()) {
                        currentId = pushed.back();
                        pushed.pop_back();
                    }
                    break;
                default:
                    break;
            }
        }
        // Local and reserved items carry nothing needed here.
    }
    return summary;
}

}  // namespace sorvane

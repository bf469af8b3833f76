// SPDX-License-Identifier: MIT
// The 5-byte output reports the switch understands and the input reports it sends back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sorvane {

inline constexpr std::size_t kOutReportLength = 5;
inline constexpr std::size_t kInReportLength = 17;

inline constexpr std::uint8_t REPORT_ID = 3;
inline constexpr std::uint8_t CMD_SWITCH = 0x5C;
inline constexpr std::uint8_t CMD_ECHO = 0x00;

// Targets of the switch command.
inline constexpr std::uint8_t kTargetAudio = 0x01;
inline constexpr std::uint8_t kTargetKvm = 0x02;
inline constexpr std::uint8_t kTargetAll = 0x04;
inline constexpr std::uint8_t kTargetPc3 = 0x30;
inline constexpr std::uint8_t kTargetPc4 = 0x40;

using OutReportBuffer = std::array<std::uint8_t, kOutReportLength>;
using InReportBuffer = std::array<std::uint8_t, kInReportLength>;

// The report that makes the switch change over to target (one of the kTarget values). The
// form's buttons and hotkeys and the command line all send exactly this.
constexpr OutReportBuffer switchReport(std::uint8_t target) {
    return {REPORT_ID, CMD_SWITCH, target, 0, 0};
}

// Log line formats of a sent and a received report.
inline constexpr const char* kWriteLogFormat = "\twrite :\t 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x ";
inline constexpr const char* kReadLogFormat = "\tread  :\t 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x ";

}  // namespace sorvane

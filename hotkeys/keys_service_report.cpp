// SPDX-License-Identifier: MIT
#include "hotkeys/keys_service_report.h"

namespace sorvane {

// Turns the one-line hotkey report into a SessionReport and back into text. Parsing narrows a view
// of the caller's message step by step: length and line end, leading word, session id, then the
// two fixed-width fields. A mismatch at any step gives nullopt, never a half-filled report. The
// writer checks nothing, so the id and digits must already fit the format for the parser to take
// the line.
std::optional<std::pair<std::string, SessionReport>> parseSessionReport(std::string_view message) {
    if (message.size() > kMaxReportLength || message.empty() || message.back() != '\n') {
        return std::nullopt;
    }
    message.remove_suffix(1);
    constexpr std::string_view kWord = "hotkeys ";
    if (message.substr(0, kWord.size()) != kWord) {
        return std::nullopt;
    }
    message.remove_prefix(kWord.size());
    const std::size_t idEnd = message.find(' ');
    if (idEnd == 0 || idEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view id = message.substr(0, idEnd);
    for (const char c : id) {
        // Session ids are short words of letters and digits ("2", "c2").
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
        if (!plain) {
            return std::nullopt;
        }
    }
    const std::string_view rest = message.substr(idEnd + 1);
    // The exact size refuses trailing text and keeps the loop's indexes in range. With three
    // hotkeys, "123 110" has 2 * 3 + 1 = 7 characters, and the space is at index 3.
    if (rest.size() != 2 * kHotkeyCount + 1 || rest[kHotkeyCount] != ' ') {
        return std::nullopt;
    }
    SessionReport report;
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        const char digit = rest[i];
        const char hold = rest[kHotkeyCount + 1 + i];
        if (digit >= '0' && digit <= '9') {
            report.digits[i] = digit - '0';
        } else if (digit != '-') {
            return std::nullopt;
        }
        if (hold != '0' && hold != '1') {
            return std::nullopt;
        }
        report.held[i] = hold == '1';
    }
    return std::make_pair(std::string(id), report);
}

std::string sessionReportMessage(const std::string& sessionId, const SessionReport& report) {
    std::string digits;
    std::string holds;
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        digits += report.digits[i] ? static_cast<char>('0' + *report.digits[i]) : '-';
        holds += report.held[i] ? '1' : '0';
    }
    return "hotkeys " + sessionId + " " + digits + " " + holds + "\n";
}

}  // namespace sorvane

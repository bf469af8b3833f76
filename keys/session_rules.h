// SPDX-License-Identifier: MIT
// When the keys service switches, and when it leaves a hotkey to the session's own Sorvane,
// so that no press switches twice. The service acts wherever no program of a session can
// hear the hotkey: at the login screen, on a lock screen, on a text console, in a session
// without Sorvane, and for a hotkey that the session's Sorvane could not get. It stays out
// of the way only for an unlocked user session whose Sorvane said it holds that hotkey.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hotkeys/keys_service_report.h"
#include "keys/key_combos.h"

namespace sorvane {

// The seat's active session as the login manager describes it.
struct SeatSession {
    std::string id;  // empty: the seat has no active session
    std::uint32_t uid = 0;
    std::string sessionClass;  // "user", "greeter", "lock-screen", ...
    bool active = false;
    bool lockedHint = false;
};

class SessionRules {
public:
    // Where no login manager can be asked (no system bus, no logind), the seat is taken as
    // one with no session.
    void setSeat(std::optional<SeatSession> seat) { seat_ = std::move(seat); }
    const std::optional<SeatSession>& seat() const { return seat_; }

    // Kept for that session only, in memory only, until its Sorvane goes or the session
    // ends; the caller has checked that it came from the session's own user.
    void setReport(const std::string& sessionId, const SessionReport& report) {
        reports_[sessionId] = report;
    }
    void forgetReport(const std::string& sessionId) { reports_.erase(sessionId); }

    // The digits to listen for, and whether a hotkey is the service's to send.
    HotkeyDigits digits(const HotkeyDigits& machineDigits) const;
    bool serviceSends(std::size_t hotkey) const;

    // The seat's state in words, for the log: "login screen", "locked session c2", ...
    std::string describe() const;

private:
    // The active session's user session that is unlocked, or null.
    const SeatSession* unlockedUserSession() const;
    const SessionReport* activeReport() const;

    std::optional<SeatSession> seat_;
    std::map<std::string, SessionReport> reports_;
};

}  // namespace sorvane

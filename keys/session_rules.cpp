// SPDX-License-Identifier: MIT
#include "keys/session_rules.h"

namespace sorvane {

// Answers, from the seat's session and the reports kept by session id, which digits to listen for
// and whether the service sends a hotkey. digits() needs only a report for the active session,
// while serviceSends() also needs that session to be an unlocked user session. Where either is
// missing, the answer falls back to the machine's digits or to the service.
const SeatSession* SessionRules::unlockedUserSession() const {
    if (!seat_ || seat_->id.empty() || seat_->sessionClass != "user" || !seat_->active ||
        seat_->lockedHint) {
        return nullptr;
    }
    return &*seat_;
}

// The pointer leads into reports_, so it must not be kept past forgetReport() for that session.
const SessionReport* SessionRules::activeReport() const {
    if (!seat_ || seat_->id.empty()) {
        return nullptr;
    }
    const auto found = reports_.find(seat_->id);
    return found == reports_.end() ? nullptr : &found->second;
}

HotkeyDigits SessionRules::digits(const HotkeyDigits& machineDigits) const {
    // A user's own digits count wherever that user's session is in front, locked or not;
    // the login screen and a session that said nothing use the machine's.
    const SessionReport* report = activeReport();
    if (report == nullptr) {
        return machineDigits;
    }
    HotkeyDigits digits{};
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        // A digit the report leaves unset becomes -1; the machine's digit does not fill in for it.
        digits[i] = report->digits[i].value_or(-1);
    }
    return digits;
}

bool SessionRules::serviceSends(std::size_t hotkey) const {
    // The range check also guards the held[] lookup below.
    if (hotkey >= kHotkeyCount || unlockedUserSession() == nullptr) {
        return true;
    }
    const SessionReport* report = activeReport();
    return report == nullptr || !report->held[hotkey];
}

std::string SessionRules::describe() const {
    if (!seat_) {
        return "no login manager: acting as for a seat with no session";
    }
    if (seat_->id.empty()) {
        return "the seat has no active session";
    }
    // For example "session c2 (class user, uid 1000, locked)", to which ": the service switches"
    // is added.
    std::string text = "session " + seat_->id + " (class " + seat_->sessionClass + ", uid " +
                       std::to_string(seat_->uid) + (seat_->active ? "" : ", inactive") +
                       (seat_->lockedHint ? ", locked" : "") + ")";
    if (unlockedUserSession() == nullptr) {
        return text + ": the service switches";
    }
    // This speaks for the session as a whole; a hotkey its report does not hold is still the
    // service's, as serviceSends() decides.
    return text + (activeReport() != nullptr ? ": its Sorvane's hotkeys are its own"
                                             : ": no Sorvane there, the service switches");
}

}  // namespace sorvane

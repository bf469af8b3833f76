// SPDX-License-Identifier: MIT
#include "keys/linux/logind_rules.h"

#include "base/diagnostics.h"

namespace sorvane {

// Answers the service's questions about digits and hotkeys from three sources: the seat as logind
// sees it, reports that sessions send over a socket, and the machine's settings. Seat changes and
// reports both go into rules_, and digits() and serviceSends() take their answers from there.
// Nothing here waits by itself: the service polls the descriptors that watches() returns and runs
// their handlers. The seat is read once in the constructor body, when all members exist, so the
// first question already has a state to go by.
LogindRules::LogindRules(std::string settingsPath, std::string socketPath)
    : machine_(std::move(settingsPath)),
      socket_(
          std::move(socketPath),
          [this](int connection, uid_t user, std::string_view line) {
              return onLine(connection, user, line);
          },
          [this](int connection) { onClose(connection); }) {
    readSeat();
}

std::string LogindRules::socketProblem() const {
    std::string why;
    return socket_.listening(why) ? std::string() : why;
}

void LogindRules::readSeat() {
    std::string why;
    std::optional<SeatSession> seat = seat_.read(why);
    if (!seat && !toldNoLogind_) {
        // A container or a minimal system: said once, not at every change.
        diagnose("keys", Severity::Info,
                 why + "; acting as for a seat with no session, with the machine's digits");
        toldNoLogind_ = true;
    }
    // An empty optional means logind could not be asked, while a SeatSession with an empty id
    // means it named no usable session.
    rules_.setSeat(std::move(seat));
    const std::string now = rules_.describe();
    // told_ is shared with onLine() and onClose(), so a state is logged when it differs from the
    // last one logged, whichever of them caused it.
    if (now != told_) {
        diagnose("keys", Severity::Info, now);
        told_ = now;
    }
}

HotkeyDigits LogindRules::digits() {
    return rules_.digits(machine_.digits());
}

bool LogindRules::serviceSends(std::size_t hotkey) {
    return rules_.serviceSends(hotkey);
}

std::vector<ISessionRules::Watch> LogindRules::watches() {
    // A call to logind (a session's user, the seat's state) may have read signals off the
    // bus while it waited for its answer: they are handled before the service sleeps, since
    // the bus would not wake it for them again.
    for (int round = 0; round < 4 && seat_.process(); ++round) {
        // Reading the seat makes calls that can take in further signals, hence another round; the
        // limit of four keeps a busy bus from holding up the service.
        readSeat();
    }
    std::vector<Watch> watches;
    if (seat_.fd() >= 0) {
        watches.push_back({seat_.fd(), seat_.events(), [this] {
                               if (seat_.process()) {
                                   readSeat();
                               }
                           }});
    }
    socket_.addWatches(watches);
    return watches;
}

// Returns an empty string when the report is accepted, otherwise the reason for refusal. All
// checks come before the first change, so a refused line leaves earlier reports as they were.
std::string LogindRules::onLine(int connection, uid_t user, std::string_view line) {
    const auto parsed = parseSessionReport(line);
    if (!parsed) {
        return "not understood";
    }
    const auto& [sessionId, report] = *parsed;
    const std::optional<std::uint32_t> owner = seat_.sessionUser(sessionId);
    if (!owner) {
        return "no such session";
    }
    // Without this, one user could decide who handles the hotkeys in another user's session.
    if (*owner != user) {
        return "that session is another user's";
    }
    const auto previous = sessionOf_.find(connection);
    if (previous != sessionOf_.end() && previous->second != sessionId) {
        // A connection speaks for one session at a time: if it reported for "2" and now for "5",
        // the report for "2" goes. This must precede the assignment below, which overwrites the
        // old id.
        rules_.forgetReport(previous->second);
    }
    sessionOf_[connection] = sessionId;
    rules_.setReport(sessionId, report);
    const std::string now = rules_.describe();
    if (now != told_) {
        diagnose("keys", Severity::Info, now);
        told_ = now;
    }
    return {};
}

// A report lasts as long as its connection. One that never had a line accepted has no entry and
// changes nothing.
void LogindRules::onClose(int connection) {
    const auto found = sessionOf_.find(connection);
    if (found == sessionOf_.end()) {
        return;
    }
    rules_.forgetReport(found->second);
    sessionOf_.erase(found);
    const std::string now = rules_.describe();
    if (now != told_) {
        diagnose("keys", Severity::Info, now);
        told_ = now;
    }
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The session rules on a real system: the seat's state from logind, what each session's
// Sorvane said over the service's socket, and the machine's settings file for the rest.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "keys/linux/keys_service.h"
#include "keys/linux/logind_seat.h"
#include "keys/linux/report_socket.h"
#include "keys/session_rules.h"

namespace sorvane {

class LogindRules final : public ISessionRules {
public:
    LogindRules(std::string settingsPath, std::string socketPath);

    HotkeyDigits digits() override;
    bool serviceSends(std::size_t hotkey) override;
    std::vector<Watch> watches() override;

    // Read the machine's settings file again.
    void reload() { machine_.reload(); }
    // Why the socket does not listen, or empty.
    std::string socketProblem() const;

private:
    void readSeat();
    std::string onLine(int connection, uid_t user, std::string_view line);
    void onClose(int connection);

    MachineSettingsRules machine_;
    LogindSeat seat_;
    SessionRules rules_;
    ReportSocket socket_;
    std::map<int, std::string> sessionOf_;  // what each connection spoke for
    bool toldNoLogind_ = false;
    std::string told_;  // the seat's state as last logged
};

}  // namespace sorvane

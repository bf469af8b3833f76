// SPDX-License-Identifier: MIT
// The seat's active session, from systemd-logind over the system bus: the seat's
// ActiveSession, and that session's Class, Active, LockedHint and User, read again whenever
// logind says one of them changed (PropertiesChanged) or logind itself comes or goes. Only
// signals wake the service: nothing is polled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "keys/session_rules.h"

struct sd_bus;
struct sd_bus_slot;

namespace sorvane {

class LogindSeat {
public:
    // The system bus (DBUS_SYSTEM_BUS_ADDRESS where set) and seat0.
    LogindSeat();
    ~LogindSeat();
    LogindSeat(const LogindSeat&) = delete;
    LogindSeat& operator=(const LogindSeat&) = delete;

    // The active session of the seat, or nothing when logind cannot be asked; `why` then
    // says why.
    std::optional<SeatSession> read(std::string& why);
    // The user of a session, or nothing for a session logind does not know.
    std::optional<std::uint32_t> sessionUser(const std::string& sessionId);

    // The bus connection to wait on, or -1 without a bus.
    int fd() const;
    short events() const;
    // Handles what came in; true when something logind said may have changed the seat.
    bool process();

private:
    sd_bus* bus_ = nullptr;
    sd_bus_slot* changes_ = nullptr;
    sd_bus_slot* owner_ = nullptr;
    bool changed_ = false;
    std::string noBus_;
};

}  // namespace sorvane

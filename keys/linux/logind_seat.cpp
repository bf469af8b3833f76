// SPDX-License-Identifier: MIT
#include "keys/linux/logind_seat.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sorvane {
namespace {

// Asks logind over the system bus which session is active on seat0 and which user owns a given
// session. Signals bring no data into the answer: their callback sets changed_, process() passes
// that on and clears it, and the caller then uses read() to fetch the whole state again. While
// there is no bus, bus_ is null, noBus_ holds the reason, and each public method copes with that.
constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSeat = "org.freedesktop.login1.Seat";
constexpr const char* kSession = "org.freedesktop.login1.Session";

// sd-bus returns errors as negative errno values, hence the sign change. The message in `error` is
// preferred, as it can carry the other side's own words.
std::string errorText(const sd_bus_error& error, int rc) {
    if (error.message != nullptr) {
        return error.message;
    }
    return std::generic_category().message(-rc);
}

// The object path logind gives an id, through the Manager's method (GetSeat, GetSession).
std::optional<std::string> objectPath(sd_bus* bus, const char* method, const std::string& id,
                                      std::string& why) {
    sd_bus_error error{};  // SD_BUS_ERROR_NULL, without its C compound literal
    sd_bus_message* reply = nullptr;
    const int rc = sd_bus_call_method(bus, kLogind, kManagerPath, kManager, method, &error, &reply,
                                      "s", id.c_str());
    std::optional<std::string> path;
    if (rc < 0) {
        why = errorText(error, rc);
    } else {
        const char* text = nullptr;
        if (sd_bus_message_read(reply, "o", &text) >= 0 && text != nullptr) {
            // `text` points into the reply, so it is copied before the reply is released below.
            path = text;
        } else {
            why = "logind's answer is not understood";
        }
    }
    // Reached after failure as well, when `reply` may still be null; sd-bus accepts that.
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return path;
}

bool readBool(sd_bus* bus, const std::string& path, const char* name, bool& out) {
    // sd-bus stores a D-Bus boolean as an int, so passing the address of a bool would write past
    // it.
    int value = 0;
    const int rc = sd_bus_get_property_trivial(bus, kLogind, path.c_str(), kSession, name, nullptr,
                                               'b', &value);
    // On failure `out` is still written, so the return value has to be checked before it is used.
    out = value != 0;
    return rc >= 0;
}

std::optional<std::string> readString(sd_bus* bus, const std::string& path, const char* name) {
    char* value = nullptr;
    if (sd_bus_get_property_string(bus, kLogind, path.c_str(), kSession, name, nullptr, &value) <
        0) {
        return std::nullopt;
    }
    std::string text = value != nullptr ? value : "";
    // The string was allocated for the caller, who has to free it once it is copied.
    std::free(value);
    return text;
}

// logind's User property is a pair of uid and object path. Both are read to match the "(uo)"
// signature, and the path is then dropped.
std::optional<std::uint32_t> readUser(sd_bus* bus, const std::string& path) {
    sd_bus_message* reply = nullptr;
    if (sd_bus_get_property(bus, kLogind, path.c_str(), kSession, "User", nullptr, &reply, "(uo)") <
        0) {
        return std::nullopt;
    }
    std::uint32_t uid = 0;
    const char* userPath = nullptr;
    const int rc = sd_bus_message_read(reply, "(uo)", &uid, &userPath);
    sd_bus_message_unref(reply);
    if (rc < 0) {
        return std::nullopt;
    }
    return uid;
}

}  // namespace

LogindSeat::LogindSeat() {
    const int rc = sd_bus_open_system(&bus_);
    if (rc < 0) {
        noBus_ = std::string("no system bus: ") + std::generic_category().message(-rc);
        // A null bus_ is the mark for "no bus" that the other methods test.
        bus_ = nullptr;
        return;
    }
    // Captures nothing, so it can serve as a C callback, with the object passed as `self`. It just
    // sets a flag, because asking logind from here would make blocking calls in the middle of
    // sd_bus_process(). Returning 0 lets other handlers see the message too.
    const auto onSignal = [](sd_bus_message*, void* self, sd_bus_error*) -> int {
        static_cast<LogindSeat*>(self)->changed_ = true;
        return 0;
    };
    // Any sender's signal on logind's paths does: it only makes the service ask logind
    // itself again.
    sd_bus_add_match(bus_, &changes_,
                     "type='signal',interface='org.freedesktop.DBus.Properties',"
                     "member='PropertiesChanged',path_namespace='/org/freedesktop/login1'",
                     onSignal, this);
    // logind restarted, or started after the service.
    sd_bus_add_match(bus_, &owner_,
                     "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',"
                     "arg0='org.freedesktop.login1'",
                     onSignal, this);
}

LogindSeat::~LogindSeat() {
    // The slots and the bus may be null here, after a failed start or a lost bus; the sd-bus
    // release functions ignore null.
    sd_bus_slot_unref(changes_);
    sd_bus_slot_unref(owner_);
    sd_bus_flush_close_unref(bus_);
}

// Has three outcomes: nothing, with `why`, when logind cannot be asked; an empty SeatSession when
// no usable session is active; otherwise a filled one.
std::optional<SeatSession> LogindSeat::read(std::string& why) {
    if (bus_ == nullptr) {
        why = noBus_;
        return std::nullopt;
    }
    const std::optional<std::string> seatPath = objectPath(bus_, "GetSeat", "seat0", why);
    if (!seatPath) {
        why = "logind cannot be asked: " + why;
        return std::nullopt;
    }
    sd_bus_message* reply = nullptr;
    if (sd_bus_get_property(bus_, kLogind, seatPath->c_str(), kSeat, "ActiveSession", nullptr,
                            &reply, "(so)") < 0) {
        why = "the seat's active session cannot be read";
        return std::nullopt;
    }
    const char* id = nullptr;
    const char* path = nullptr;
    const int rc = sd_bus_message_read(reply, "(so)", &id, &path);
    SeatSession seat;
    std::string sessionPath;
    if (rc >= 0 && id != nullptr && path != nullptr) {
        // Both strings belong to the reply and are copied before it is released.
        seat.id = id;
        sessionPath = path;
    }
    sd_bus_message_unref(reply);
    // With no active session logind answers with an empty id and the path "/", which names no
    // session object to ask further.
    if (seat.id.empty() || sessionPath.empty() || sessionPath == "/") {
        return SeatSession{};
    }
    const std::optional<std::string> sessionClass = readString(bus_, sessionPath, "Class");
    const std::optional<std::uint32_t> uid = readUser(bus_, sessionPath);
    if (!sessionClass || !uid || !readBool(bus_, sessionPath, "Active", seat.active) ||
        !readBool(bus_, sessionPath, "LockedHint", seat.lockedHint)) {
        // A session that ended between the two reads: as good as none.
        return SeatSession{};
    }
    seat.sessionClass = *sessionClass;
    seat.uid = *uid;
    return seat;
}

// Gives nothing for a missing bus as well as for an unknown session; LogindRules::onLine() refuses
// the report in either case.
std::optional<std::uint32_t> LogindSeat::sessionUser(const std::string& sessionId) {
    if (bus_ == nullptr) {
        return std::nullopt;
    }
    std::string why;
    const std::optional<std::string> path = objectPath(bus_, "GetSession", sessionId, why);
    return path ? readUser(bus_, *path) : std::nullopt;
}

int LogindSeat::fd() const {
    return bus_ != nullptr ? sd_bus_get_fd(bus_) : -1;
}

short LogindSeat::events() const {
    const int events = bus_ != nullptr ? sd_bus_get_events(bus_) : 0;
    // An error (negative) or no wanted events (0) becomes POLLIN, so the service still wakes for
    // incoming data. Other values pass through, including POLLOUT when sd-bus has output waiting.
    return static_cast<short>(events > 0 ? events : POLLIN);
}

bool LogindSeat::process() {
    if (bus_ == nullptr) {
        return false;
    }
    int rc = 0;
    // Each call handles at most one message and returns more than 0 while there may be others.
    // Stopping early could leave messages in sd-bus's own buffer, where poll() does not see them.
    while ((rc = sd_bus_process(bus_, nullptr)) > 0) {
    }
    if (rc < 0) {
        // The bus went away: the seat is as good as unknown from now on.
        noBus_ = std::string("the system bus went away: ") + std::generic_category().message(-rc);
        sd_bus_slot_unref(changes_);
        sd_bus_slot_unref(owner_);
        // Nulled so that the destructor does not release them a second time.
        changes_ = owner_ = nullptr;
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
        // Counts as a change, so the caller reads the seat again and read() reports the reason
        // kept in noBus_.
        return true;
    }
    // Taken and cleared together: three signals handled in one call give a single true, and so a
    // single new read of the seat.
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

}  // namespace sorvane

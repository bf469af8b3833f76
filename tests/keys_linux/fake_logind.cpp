// SPDX-License-Identifier: MIT
#include "fake_logind.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <vector>

namespace sorvane::test {

namespace {
constexpr const char* kRoot = "/org/freedesktop/login1";
constexpr const char* kSeatPath = "/org/freedesktop/login1/seat/seat0";

// The id is escaped to fit an object path: "c1" stays as it is, "3" becomes "_33", since a path
// element of this kind may not start with a digit. sd_bus_path_encode allocates the text, hence
// the free.
std::string sessionPath(const std::string& id) {
    char* path = nullptr;
    sd_bus_path_encode("/org/freedesktop/login1/session", id.c_str(), &path);
    std::string text = path;
    std::free(path);
    return text;
}
}  // namespace

// What the test's thread and the bus thread share. Calls from the test queue functions in
// `changes`, and run() carries them out between rounds of D-Bus calls, so the getters below can
// read sessions and active without a lock. The mutex guards the queue, the two counters and the
// flags.
struct FakeLogind::State {
    std::mutex mutex;
    std::condition_variable started;
    bool startedDone = false;
    std::string address;
    std::deque<std::function<void(sd_bus*)>> changes;
    // Changes posted and applied so far: a test's change is on the bus before its call
    // returns, as a real logind's state is there before the session's programs run.
    std::uint64_t posted = 0;
    std::uint64_t applied = 0;
    std::condition_variable appliedChanged;
    bool stop = false;
    // Touched on the fake's thread only.
    struct Session {
        std::string id;
        FakeSession data;
        sd_bus_slot* slot = nullptr;
    };
    // Held by pointer, because each Session's address is given to sd-bus as the userdata of its
    // object and must not move.
    std::map<std::string, std::unique_ptr<Session>> sessions;
    std::string active;
};

namespace {

using State = FakeLogind::State;
using Session = State::Session;

int getSeat(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    const char* id = nullptr;
    sd_bus_message_read(call, "s", &id);
    if (id == nullptr || std::string(id) != "seat0") {
        return sd_bus_error_set(error, "org.freedesktop.login1.NoSuchSeat", "No such seat");
    }
    (void)userdata;
    return sd_bus_reply_method_return(call, "o", kSeatPath);
}

int getSession(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    auto* state = static_cast<State*>(userdata);
    const char* id = nullptr;
    sd_bus_message_read(call, "s", &id);
    if (id == nullptr || state->sessions.count(id) == 0) {
        return sd_bus_error_set(error, "org.freedesktop.login1.NoSuchSession", "No such session");
    }
    return sd_bus_reply_method_return(call, "o", sessionPath(id).c_str());
}

int activeSession(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                  void* userdata, sd_bus_error*) {
    auto* state = static_cast<State*>(userdata);
    // D-Bus has no empty object path, so "no active session" is an empty id with the path "/".
    const std::string path = state->active.empty() ? "/" : sessionPath(state->active);
    return sd_bus_message_append(reply, "(so)", state->active.c_str(), path.c_str());
}

// One getter for all five session properties, told apart by name. After Id, User and Class only
// Active and LockedHint are left, so a property added to kSession needs its own branch here, or it
// would answer with the locked flag.
int sessionProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                    void* userdata, sd_bus_error*) {
    auto* session = static_cast<Session*>(userdata);
    const std::string name = property;
    if (name == "Id") {
        return sd_bus_message_append(reply, "s", session->id.c_str());
    }
    if (name == "User") {
        const std::string user =
            "/org/freedesktop/login1/user/_" + std::to_string(session->data.uid);
        return sd_bus_message_append(reply, "(uo)", static_cast<std::uint32_t>(session->data.uid),
                                     user.c_str());
    }
    if (name == "Class") {
        return sd_bus_message_append(reply, "s", session->data.sessionClass.c_str());
    }
    // sd-bus takes a "b" argument as an int, so the bool is widened first.
    const int value = name == "Active" ? session->data.active : session->data.locked;
    return sd_bus_message_append(reply, "b", value);
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSeat", "s", "o", getSeat, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSession", "s", "o", getSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kSeat[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ActiveSession", "(so)", activeSession, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};
// Offset 0 hands the getter the Session pointer given at registration. Active and LockedHint carry
// the EMITS_CHANGE flag because setLocked and setActiveSession announce them.
const sd_bus_vtable kSession[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Id", "s", sessionProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("User", "(uo)", sessionProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Class", "s", sessionProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Active", "b", sessionProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("LockedHint", "b", sessionProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Returns once the bus thread has finished its setup or failed in it; ready() tells which. wake_
// is made before the thread starts because run() polls it.
FakeLogind::FakeLogind(const std::string& address) : state_(std::make_unique<State>()) {
    state_->address = address;
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->started.wait(lock, [this] { return state_->startedDone; });
}

// The flag is set before the wake-up, so the loop finds it when it wakes. The eventfd is closed
// only after the join, when run() no longer uses it.
FakeLogind::~FakeLogind() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stop = true;
    }
    const std::uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    thread_.join();
    close(wake_);
}

void FakeLogind::run() {
    sd_bus* bus = nullptr;
    bool ok = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, state_->address.c_str()) >= 0 &&
              sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0;
    sd_bus_slot* slots[2] = {};
    ok = ok && sd_bus_add_object_vtable(bus, &slots[0], kRoot, "org.freedesktop.login1.Manager",
                                        kManager, state_.get()) >= 0;
    ok = ok && sd_bus_add_object_vtable(bus, &slots[1], kSeatPath, "org.freedesktop.login1.Seat",
                                        kSeat, state_.get()) >= 0;
    // Requested after the objects are registered, so whoever finds the name on the bus can already
    // call them.
    ok = ok && sd_bus_request_name(bus, "org.freedesktop.login1", 0) >= 0;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        ready_ = ok;
        state_->startedDone = true;
    }
    state_->started.notify_all();
    while (ok) {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
        std::deque<std::function<void(sd_bus*)>> changes;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (state_->stop) {
                break;
            }
            changes.swap(state_->changes);
        }
        for (auto& change : changes) {
            change(bus);
        }
        // The signals are sent before the changes are counted as applied, so they have left this
        // connection by the time post() returns.
        sd_bus_flush(bus);
        if (!changes.empty()) {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->applied += changes.size();
            state_->appliedChanged.notify_all();
        }
        // The bus ends the poll for incoming calls, the eventfd for new changes or for stop. An
        // eventfd keeps its count, so a write made just before the poll still ends it at once, and
        // one read clears however many writes there were.
        pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0},
                         {wake_, POLLIN, 0}};
        poll(fds, 2, 1000);
        std::uint64_t count = 0;
        (void)!read(wake_, &count, sizeof count);
    }
    // The slots go before the Session objects they point to, which are freed with state_ after the
    // join.
    for (auto& [id, session] : state_->sessions) {
        sd_bus_slot_unref(session->slot);
    }
    sd_bus_slot_unref(slots[0]);
    sd_bus_slot_unref(slots[1]);
    sd_bus_flush_close_unref(bus);
}

// Runs `change` on the bus thread and waits for it, ten seconds at most. The ticket is its place
// in the queue: with 4 posted before, this one gets 5 and waits until applied reaches 5, whether
// it ran alone or in a batch. A change must not call this itself, since the bus thread would be
// waiting for its own work.
void FakeLogind::post(std::function<void(sd_bus*)> change) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->changes.push_back(std::move(change));
        ticket = ++state_->posted;
    }
    const std::uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->appliedChanged.wait_for(lock, std::chrono::seconds(10), [this, ticket] {
        return state_->applied >= ticket || state_->stop;
    });
}

// Adding a session with `active` set does not make it the seat's active one; that takes
// setActiveSession.
void FakeLogind::addSession(const std::string& id, const FakeSession& data) {
    post([this, id, data](sd_bus* bus) {
        auto session = std::make_unique<Session>();
        session->id = id;
        session->data = data;
        sd_bus_add_object_vtable(bus, &session->slot, sessionPath(id).c_str(),
                                 "org.freedesktop.login1.Session", kSession, session.get());
        state_->sessions[id] = std::move(session);
    });
}

void FakeLogind::setLocked(const std::string& id, bool locked) {
    post([this, id, locked](sd_bus* bus) {
        // The session must have been added before. The new value is stored ahead of the signal
        // because sd-bus asks the getter for the value it sends.
        state_->sessions.at(id)->data.locked = locked;
        sd_bus_emit_properties_changed(bus, sessionPath(id).c_str(),
                                       "org.freedesktop.login1.Session", "LockedHint", nullptr);
    });
}

// Going from "1" to "2", session 1 turns inactive and announces it, then 2 turns active, then the
// seat announces ActiveSession. With an empty id only the old session changes and the seat shows
// none.
void FakeLogind::setActiveSession(const std::string& id) {
    post([this, id](sd_bus* bus) {
        const std::string old = state_->active;
        state_->active = id;
        // Logind marks the sessions first, then the seat.
        for (const std::string& changed : {old, id}) {
            if (!changed.empty() && state_->sessions.count(changed) != 0) {
                state_->sessions.at(changed)->data.active = changed == id;
                sd_bus_emit_properties_changed(bus, sessionPath(changed).c_str(),
                                               "org.freedesktop.login1.Session", "Active", nullptr);
            }
        }
        sd_bus_emit_properties_changed(bus, kSeatPath, "org.freedesktop.login1.Seat",
                                       "ActiveSession", nullptr);
    });
}

}  // namespace sorvane::test

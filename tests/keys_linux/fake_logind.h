// SPDX-License-Identifier: MIT
// systemd-logind as the keys service sees it, on a private bus: the Manager with GetSeat and
// GetSession, seat0 with its ActiveSession, and Session objects with Id, User, Class, Active
// and LockedHint, under logind's own names and paths, announcing each change with
// PropertiesChanged as logind does. It runs on a thread of its own, so that the code under
// test may call it synchronously.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sd_bus;

namespace sorvane::test {

struct FakeSession {
    uid_t uid;
    std::string sessionClass;
    bool active;
    bool locked;
};

class FakeLogind {
public:
    // Connects to the bus at `address` and owns org.freedesktop.login1 there.
    explicit FakeLogind(const std::string& address);
    ~FakeLogind();

    // Each change is announced as logind announces it.
    void addSession(const std::string& id, const FakeSession& session);
    void setLocked(const std::string& id, bool locked);
    void setActiveSession(const std::string& id);  // empty: none

    bool ready() const { return ready_; }

    struct State;

private:
    void run();
    void post(std::function<void(sd_bus*)> change);

    std::unique_ptr<State> state_;
    int wake_ = -1;
    bool ready_ = false;
    std::thread thread_;
};

}  // namespace sorvane::test

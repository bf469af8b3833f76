// SPDX-License-Identifier: MIT
// Fakes of the small platform services: timer, hand-over to the UI thread, message box,
// instance locks, hotkeys and injected key releases.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/platform_services.h"
#include "base/sleeper.h"
#include "hotkeys/hotkey_services.h"

namespace sorvane::test {

// Notes every wait asked for and does not wait it out: the core's tests run without the
// design's real waits and check that each was asked for, and for how long. onSleep runs at
// the moment of a sleep, to look at what had happened by then.
class FakeSleeper : public ISleeper {
public:
    void sleepFor(std::chrono::milliseconds time) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sleeps_.push_back(time);
        }
        if (onSleep) {
            onSleep(time);
        }
    }
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 std::chrono::milliseconds time, const std::function<bool()>& done) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            waits_.push_back(time);
        }
        // A moment of real waiting, so that a loop of waits leaves the other threads the
        // processor, as a wait does.
        return wake.wait_for(lock, std::chrono::milliseconds(1), done);
    }

    std::vector<std::chrono::milliseconds> sleeps() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sleeps_;
    }
    std::vector<std::chrono::milliseconds> waits() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return waits_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        sleeps_.clear();
        waits_.clear();
    }
    std::function<void(std::chrono::milliseconds)> onSleep;

private:
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> sleeps_;
    std::vector<std::chrono::milliseconds> waits_;
};

class FakeTimer : public ITimer {
public:
    void setIntervalMs(int ms) override { interval = ms; }
    void setEnabled(bool e) override { isEnabled = e; }
    bool enabled() const override { return isEnabled; }
    void tickSoon() override {
        if (isEnabled) {
            tickDueSoon = true;
        }
    }
    int interval = 0;
    bool isEnabled = false;
    bool tickDueSoon = false;  // until the test delivers that tick
};

// The thread that makes it is the UI thread. Another thread's call waits until the UI thread
// runs it in pump() (or until shutDown); a call on the UI thread runs at once.
class FakeUiHandover : public IUiHandover {
public:
    bool runOnUiThread(const std::function<void()>& notification) override {
        if (std::this_thread::get_id() == uiThread_) {
            notification();
            return true;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (shutDown_) {
            return false;
        }
        auto task = std::make_shared<Task>();
        task->run = notification;
        queue_.push_back(task);
        changed_.notify_all();
        changed_.wait(lock, [&] { return task->done || shutDown_; });
        return task->done;
    }

    void shutDown() override {
        std::lock_guard<std::mutex> lock(mutex_);
        shutDown_ = true;
        changed_.notify_all();
    }

    // On the UI thread: runs the waiting notifications until `until` holds (checked after
    // each one and while idle) or the time is up. True when `until` held.
    bool pumpUntil(const std::function<bool()>& until,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!until()) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!changed_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) {
                    return until();
                }
                task = queue_.front();
                queue_.pop_front();
            }
            task->run();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                task->done = true;
                ++handedOver_;
            }
            changed_.notify_all();
        }
        return true;
    }

    // Waits until a notification is waiting to be run.
    bool waitForPending(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
    }

    // Number of notifications run so far.
    int handedOver() {
        std::lock_guard<std::mutex> lock(mutex_);
        return handedOver_;
    }

private:
    struct Task {
        std::function<void()> run;
        bool done = false;
    };
    const std::thread::id uiThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool shutDown_ = false;
    int handedOver_ = 0;
};

class FakeMessageBox : public IMessageBox {
public:
    bool askWarningYesNo(const std::string& text) override {
        questions.push_back(text);
        if (onQuestion) {
            onQuestion();
        }
        return answer;
    }
    void showError(const std::string& text) override { errors.push_back(text); }

    bool answer = false;
    std::function<void()> onQuestion;  // runs while the question is open
    std::vector<std::string> questions;
    std::vector<std::string> errors;
};

class FakeLocks : public IInstanceLock {
public:
    LockResult tryLock(const std::string& name) override {
        tried.push_back(name);
        if (heldElsewhere.count(name) != 0) {
            return LockResult::HeldElsewhere;
        }
        return unavailable ? LockResult::Unavailable : LockResult::Acquired;
    }
    void bringRunningCopyForward(const std::string& title) override {
        broughtForward.push_back(title);
    }
    std::set<std::string> heldElsewhere;
    bool unavailable = false;
    std::vector<std::string> tried;
    std::vector<std::string> broughtForward;
};

// Keeps its own table of registrations; combinations in `takenElsewhere` belong to another
// program, and one combination cannot be held under two ids.
class FakeHotkeys : public IHotkeys {
public:
    using Combination = std::pair<unsigned, unsigned>;  // modifiers, virtual key
    static constexpr const char* kTakenElsewhere = "another program holds these keys";

    HotkeyResult registerHotKey(int id, unsigned modifiers, unsigned virtualKey) override {
        calls.push_back("register " + std::to_string(id) + " " + std::to_string(modifiers) + " " +
                        std::to_string(virtualKey));
        const Combination combination{modifiers, virtualKey};
        if (takenElsewhere.count(combination) != 0) {
            return HotkeyResult::refused(kTakenElsewhere);
        }
        for (const auto& [otherId, held] : registered) {
            if (otherId != id && held == combination) {
                return HotkeyResult::refused(kHeldByAnotherHotkey);
            }
        }
        registered[id] = combination;
        return HotkeyResult::registered();
    }
    void unregisterHotKey(int id) override {
        calls.push_back("unregister " + std::to_string(id));
        registered.erase(id);
    }

    std::string alsoTypes(unsigned modifiers, unsigned virtualKey) override {
        auto it = typedWith.find({modifiers, virtualKey});
        return it == typedWith.end() ? std::string() : it->second;
    }

    // The virtual key held under an id, or 0 when the id holds nothing.
    unsigned keyOf(int id) const {
        auto it = registered.find(id);
        return it == registered.end() ? 0 : it->second.second;
    }

    std::set<Combination> takenElsewhere;
    std::map<Combination, std::string> typedWith;  // the keyboard layout's characters
    std::map<int, Combination> registered;
    std::vector<std::string> calls;
};

class FakeKeys : public IKeyInjector {
public:
    void releaseKeys(const std::vector<unsigned>& virtualKeys) override {
        releases.push_back(virtualKeys);
    }
    // One entry for each call.
    std::vector<std::vector<unsigned>> releases;
};

// Notices for the user, kept in order.
class FakeNotices : public IUserNotices {
public:
    void notice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> notices;
};

}  // namespace sorvane::test

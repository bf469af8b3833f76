// SPDX-License-Identifier: MIT
// Small services of the platform that the form reaches through interfaces so that its logic
// runs the same on every system and in tests.
#pragma once

#include <functional>
#include <string>

namespace sorvane {

// A repeating timer; its ticks are delivered to the form on the UI thread by whoever made it.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void setIntervalMs(int ms) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    // While enabled: the next tick comes as soon as the UI thread is free instead of at the
    // end of the interval, and the interval counts again from it. Calls made before that
    // tick has run give that one tick. Does nothing while disabled.
    virtual void tickSoon() = 0;
};

// Runs a function on the UI thread and blocks the calling thread until it has run.
class IUiHandover {
public:
    virtual ~IUiHandover() = default;
    // Returns false, without running it, once the UI has shut down.
    virtual bool runOnUiThread(const std::function<void()>& notification) = 0;
    // From now on nothing more is run: waiting and later callers return false at once.
    // Called on the UI thread before the form goes, so that a reader waiting here can end.
    virtual void shutDown() = 0;
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // A modal warning question with Yes and No. True for Yes.
    virtual bool askWarningYesNo(const std::string& text) = 0;
    // A modal error box.
    virtual void showError(const std::string& text) = 0;
};

// Short messages for the person at the computer about something they can act on (a hotkey
// that another program holds, say), where no window of ours is shown.
class IUserNotices {
public:
    virtual ~IUserNotices() = default;
    virtual void notice(const std::string& text) = 0;
};

// Named, per-user locks that vanish with their process.
enum class LockResult {
    Acquired,       // this process now holds it until it ends
    HeldElsewhere,  // another running process holds it
    Unavailable,    // no lock could be made at all; callers carry on as if acquired
};

class IInstanceLock {
public:
    virtual ~IInstanceLock() = default;
    // Open-then-create in one atomic step.
    virtual LockResult tryLock(const std::string& name) = 0;
    // Asks the copy that holds the title lock to come forward (best effort).
    virtual void bringRunningCopyForward(const std::string& title) = 0;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "app/linux/qt_ui_handover.h"

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace sorvane {

namespace {

struct Call {
    enum class State { Queued, Running, Done, Skipped };
    explicit Call(const std::function<void()>& f) : function(f) {}
    const std::function<void()>& function;  // the caller's: valid while the caller waits
    State state = State::Queued;
};

}  // namespace

// Everything that callers and the UI thread share is guarded by this one mutex. The calls
// travel in this queue, not inside the posted event, so that every hand-over of data between
// the threads goes through the mutex (which ThreadSanitizer sees) and none through Qt's own
// event queue (which it cannot see into).
struct QtUiHandover::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool shutDown = false;
    std::deque<std::shared_ptr<Call>> queued;
};

class QtUiHandover::Receiver : public QObject {
    Q_OBJECT
public:
    explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

public slots:
    // One run per posted call, in the order queued.
    void runNext() {
        std::unique_lock lock(shared_->mutex);
        if (shared_->queued.empty()) {
            return;
        }
        const std::shared_ptr<Call> call = shared_->queued.front();
        shared_->queued.pop_front();
        if (shared_->shutDown || call->state != Call::State::Queued) {
            call->state = Call::State::Skipped;
            shared_->changed.notify_all();
            return;
        }
        call->state = Call::State::Running;
        lock.unlock();
        call->function();
        lock.lock();
        call->state = Call::State::Done;
        shared_->changed.notify_all();
    }

private:
    const std::shared_ptr<Shared> shared_;
};

QtUiHandover::QtUiHandover()
    : shared_(std::make_shared<Shared>()),
      uiThread_(std::this_thread::get_id()),
      receiver_(std::make_unique<Receiver>(shared_)) {}

QtUiHandover::~QtUiHandover() {
    shutDown();
}

bool QtUiHandover::runOnUiThread(const std::function<void()>& notification) {
    if (std::this_thread::get_id() == uiThread_) {
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->shutDown) {
                return false;
            }
        }
        notification();
        return true;
    }

    // Held here too: once shutDown() has woken this caller, the QtUiHandover may be destroyed
    // before the caller gets the mutex back.
    const std::shared_ptr<Shared> shared = shared_;
    const auto call = std::make_shared<Call>(notification);
    std::unique_lock lock(shared->mutex);
    if (shared->shutDown) {
        return false;
    }
    // Queued and posted under the mutex, so that a shutDown() cannot slip in between. By name,
    // so that Qt builds the event itself and nothing of this thread's travels inside it.
    shared->queued.push_back(call);
    if (!QMetaObject::invokeMethod(receiver_.get(), "runNext", Qt::QueuedConnection)) {
        shared->queued.pop_back();
        return false;
    }
    // Done, or never to run: skipped by runNext after a shutDown, or still queued at one.
    shared->changed.wait(lock, [&] {
        return call->state == Call::State::Done || call->state == Call::State::Skipped ||
               (shared->shutDown && call->state == Call::State::Queued);
    });
    if (call->state == Call::State::Done) {
        return true;
    }
    call->state = Call::State::Skipped;  // runNext will drop it unrun
    return false;
}

void QtUiHandover::shutDown() {
    std::lock_guard lock(shared_->mutex);
    shared_->shutDown = true;
    shared_->changed.notify_all();
}

}  // namespace sorvane

#include "qt_ui_handover.moc"

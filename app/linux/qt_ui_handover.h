// SPDX-License-Identifier: MIT
// The reader thread's blocking hand-over of its notifications to the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "base/platform_services.h"

namespace sorvane {

// Made on the UI thread. A call from another thread queues the function, asks the UI thread's
// event loop to run it (QMetaObject::invokeMethod, queued, on an object living on the UI
// thread) and waits until it has run there; a call on the UI thread runs it at once.
//
// This stands in for Qt::BlockingQueuedConnection, which waits for ever once the event loop
// has ended: a reader blocked in it could then never be joined. Here shutDown() releases every
// waiting caller, and every later one, with false.
class QtUiHandover final : public IUiHandover {
public:
    QtUiHandover();
    ~QtUiHandover() override;  // shuts down first
    QtUiHandover(const QtUiHandover&) = delete;
    QtUiHandover& operator=(const QtUiHandover&) = delete;

    // True once the function has run on the UI thread; false, without running it, after
    // shutDown(). Once the function has started, the caller waits for it to finish even if
    // shutDown() comes meanwhile (from inside the function itself), so that nothing the caller
    // lent it goes away under it.
    bool runOnUiThread(const std::function<void()>& notification) override;

    // On the UI thread, after the event loop has ended and before the form goes. A function
    // still queued is skipped when the event loop comes to it.
    void shutDown() override;

    class Receiver;  // the object on the UI thread that the event loop calls

private:
    struct Shared;

    std::shared_ptr<Shared> shared_;
    std::thread::id uiThread_;
    std::unique_ptr<Receiver> receiver_;
};

}  // namespace sorvane

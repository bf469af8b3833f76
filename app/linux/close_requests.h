// SPDX-License-Identifier: MIT
// Requests from outside the program to close it, and the end of the desktop session.
#pragma once

#include <QMetaObject>

#include <signal.h>

#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace sorvane {

class DisplayLossExit;

// Delivers, on the UI thread:
// - SIGINT (Ctrl+C in the starting terminal): a person asks the application to close.
//   onCloseRequest runs once per signal read; the form asks "Really Close??" and decides.
//   Signals also reach it while a previous onCloseRequest is still running its own event loop
//   (the question box is modal): the form keeps to one question at a time. The kernel merges a
//   standard signal with one of its kind that is still pending, so two SIGINTs sent before the
//   first is read count as one.
// - SIGTERM (log-out, shut-down, systemd, kill), SIGHUP, the session manager's Die message
//   and the loss of the X display: the session or the system ends, and nobody is there to
//   answer a question that would only hold the log-out up. onSessionEnd runs once, whichever
//   comes first, and is expected to end the program at once with exit code 0. On display loss
//   the process ends with status 0 (_Exit) as soon as onSessionEnd returns (see
//   display_loss_exit.h). Qt turns the manager's Die into a quit of the application, and this
//   takes that quit over.
// The session manager's save requests (the one it sends every program that registers, its
// checkpoints, and the save before a shut-down that may still be cancelled) end nothing and
// ask nothing: Sorvane has no state to save there, and tells the manager not to restart it,
// since it is started from autostart and a restored copy would be a second one.
// Nothing runs in a signal handler: the signals stay blocked and are read from a signalfd
// watched by the event loop. A signal that arrived before this object existed is still pending
// and is delivered once the event loop runs.
class CloseRequests {
public:
    // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread. Call it first thing in main,
    // before any thread starts (Qt's own included): threads inherit the mask they start with,
    // and a process-directed signal goes to any one thread that does not block it, where its
    // default action would end the process before the UI thread could read it. The mask is
    // also inherited across exec: a program ever started from here must unblock them.
    static void blockSignalsEarly();

    // On the UI thread, once the QApplication exists; destroy it before the QApplication.
    // The signals stay blocked afterwards, so a late one cannot kill the process mid-teardown.
    // If the signals cannot be read (no signalfd can be made), they are unblocked again in
    // this thread, so that they end the program as they would any other: blocked and never
    // read, nothing but SIGKILL could end it. `makeSignalFd` stands in for signalfd(2) in
    // tests.
    using SignalFdMaker = std::function<int(const sigset_t& wanted)>;
    CloseRequests(std::function<void()> onCloseRequest, std::function<void()> onSessionEnd,
                  const SignalFdMaker& makeSignalFd = nullptr);
    ~CloseRequests();
    CloseRequests(const CloseRequests&) = delete;
    CloseRequests& operator=(const CloseRequests&) = delete;

    // Whether the loss of the display is watched (only when running on X11).
    bool watchingDisplay() const;

private:
    void readSignals();
    void endSession();

    std::function<void()> onCloseRequest_;
    std::function<void()> onSessionEnd_;
    bool sessionEnded_ = false;
    int signalFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<DisplayLossExit> displayLoss_;
    QMetaObject::Connection commitData_;
    QMetaObject::Connection saveState_;
    std::unique_ptr<QObject> quitWatch_;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "app/linux/close_requests.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "app/linux/display_loss_exit.h"

namespace sorvane {
namespace {

sigset_t closeSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// Everything pending now, in the order read. Reading it all before acting keeps the watched
// descriptor from staying readable while a callback runs a nested event loop.
std::vector<int> takePendingSignals(int fd) {
    std::vector<int> pending;
    while (true) {
        signalfd_siginfo info{};
        const ssize_t got = ::read(fd, &info, sizeof info);
        if (got == static_cast<ssize_t>(sizeof info)) {
            pending.push_back(static_cast<int>(info.ssi_signo));
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return pending;  // EAGAIN: nothing more pending
    }
}

}  // namespace

void CloseRequests::blockSignalsEarly() {
    const sigset_t set = closeSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

CloseRequests::CloseRequests(std::function<void()> onCloseRequest,
                             std::function<void()> onSessionEnd, const SignalFdMaker& makeSignalFd)
    : onCloseRequest_(std::move(onCloseRequest)), onSessionEnd_(std::move(onSessionEnd)) {
    // Harmless if main already did it; needed for this thread at least, or signalfd sees
    // nothing: an unblocked signal is acted on before it could be read.
    blockSignalsEarly();
    const sigset_t set = closeSignals();
    signalFd_ = makeSignalFd ? makeSignalFd(set) : ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) {
        const int error = errno;
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        std::fprintf(stderr,
                     "Sorvane: cannot take close requests by signal (%s); SIGTERM, SIGINT and "
                     "SIGHUP end it at once.\n",
                     std::strerror(error));
    } else {
        notifier_ = std::make_unique<QSocketNotifier>(signalFd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { readSignals(); });
    }

    if (auto* const app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Qt cannot tell the session's end from a checkpoint, so a "save session now" of the
        // session manager ends the program too; at the real end the manager's Die message
        // would quit the event loop anyway.
        commitData_ = QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                                       [this](QSessionManager&) { endSession(); });
        saveState_ = QObject::connect(app, &QGuiApplication::saveStateRequest, app,
                                      [this](QSessionManager&) { endSession(); });
    }
    displayLoss_ = std::make_unique<DisplayLossExit>([this] { endSession(); });
}

CloseRequests::~CloseRequests() {
    QObject::disconnect(commitData_);
    QObject::disconnect(saveState_);
    displayLoss_.reset();
    notifier_.reset();
    if (signalFd_ >= 0) {
        ::close(signalFd_);
    }
}

bool CloseRequests::watchingDisplay() const {
    return displayLoss_ && displayLoss_->active();
}

void CloseRequests::readSignals() {
    for (const int signal : takePendingSignals(signalFd_)) {
        if (signal == SIGHUP) {
            endSession();
        } else if (onCloseRequest_) {
            onCloseRequest_();
        }
    }
}

void CloseRequests::endSession() {
    if (sessionEnded_) {
        return;
    }
    sessionEnded_ = true;
    if (onSessionEnd_) {
        onSessionEnd_();
    }
}

}  // namespace sorvane

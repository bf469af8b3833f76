// SPDX-License-Identifier: MIT
#include "app/linux/close_requests.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "app/linux/display_loss_exit.h"
#include "app/linux/log_categories.h"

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

// A quit asked of the application from outside: the session manager's Die, which Qt's xcb
// platform turns into a QEvent::Quit sent to the application. The program's own end never
// looks like this: it leaves the loop with QCoreApplication::exit, which sends no such event.
class QuitWatch : public QObject {
public:
    explicit QuitWatch(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            onQuit_();
            return true;  // the program ends its own way, through the form
        }
        return false;
    }

private:
    std::function<void()> onQuit_;
};

// Sorvane keeps nothing in the session, and must not be started again when a desktop restores
// one: autostart already starts it. The hint is read when the save request has been answered.
// Nothing here may interact: a question would hold the log-out up.
void answerSaveRequest(QSessionManager& manager) {
    manager.setRestartHint(QSessionManager::RestartNever);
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
        qCWarning(lcApp,
                  "Sorvane: cannot take close requests by signal (%s); SIGTERM, SIGINT and "
                  "SIGHUP end it at once.",
                  std::generic_category().message(error).c_str());
    } else {
        notifier_ = std::make_unique<QSocketNotifier>(signalFd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { readSignals(); });
    }

    if (auto* const app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        commitData_ =
            QObject::connect(app, &QGuiApplication::commitDataRequest, app, &answerSaveRequest);
        saveState_ =
            QObject::connect(app, &QGuiApplication::saveStateRequest, app, &answerSaveRequest);
    }
    if (auto* const app = QCoreApplication::instance()) {
        quitWatch_ = std::make_unique<QuitWatch>([this] { endSession(); });
        app->installEventFilter(quitWatch_.get());
    }
    displayLoss_ = std::make_unique<DisplayLossExit>([this] { endSession(); });
}

CloseRequests::~CloseRequests() {
    QObject::disconnect(commitData_);
    QObject::disconnect(saveState_);
    quitWatch_.reset();  // removes itself from the application's filters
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
        if (signal == SIGINT) {
            if (onCloseRequest_) {
                onCloseRequest_();
            }
        } else {
            endSession();  // SIGTERM, SIGHUP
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

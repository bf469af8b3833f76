// SPDX-License-Identifier: MIT
#include "app/linux/display_loss_exit.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

// Last: Xlib's macros (Bool, Status) break Qt's headers.
#include <X11/Xlib.h>

namespace sorvane {
namespace {

// Qt's message handler and Xlib's I/O error handler are process-wide function pointers, so the
// state they read is too. Both can be called on any thread: what they read there is atomic.
// onLost is only touched on the UI thread.
std::atomic<xcb_connection_t*> g_connection{nullptr};
std::atomic<std::thread::id> g_uiThread{};
std::atomic<QtMessageHandler> g_previous{nullptr};
std::function<void()>* g_onLost = nullptr;
XIOErrorHandler g_previousXlibHandler = nullptr;

enum class Stage { Running, RunningOnLost, Exiting };
std::atomic<Stage> g_stage{Stage::Running};

bool onUiThread() {
    return std::this_thread::get_id() == g_uiThread.load();
}

// Runs onLost once, on the UI thread, then ends the process with status 0. A second report of
// the loss, from inside onLost (an Xlib call there) or from another thread, ends it at once:
// going back would let Qt or Xlib exit(1). The end is _Exit, not exit: this runs inside Qt's
// message handler or Xlib's error handler while other threads (the reader, Qt's own) still
// run, and exit()'s static destructors would race them. Nothing is lost by skipping them: the
// settings file is written whole when it changes, and the output is flushed here.
[[noreturn]] void endProcess() {
    auto expected = Stage::Running;
    if (onUiThread() && g_stage.compare_exchange_strong(expected, Stage::RunningOnLost)) {
        if (g_onLost != nullptr && *g_onLost) {
            try {
                (*g_onLost)();
            } catch (...) {
                // Ending anyway: the display is gone.
            }
        }
    }
    g_stage.store(Stage::Exiting);
    std::fflush(nullptr);
    std::_Exit(0);
}

void forward(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (const QtMessageHandler previous = g_previous.load()) {
        previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && onUiThread()) {
        xcb_connection_t* const connection = g_connection.load();
        if (connection != nullptr && xcb_connection_has_error(connection) != 0) {
            endProcess();
        }
    }
    forward(type, context, message);
}

// Xlib calls this when it finds the connection broken; it must not return.
int handleXlibIoError(Display* /*display*/) {
    endProcess();
}

}  // namespace

DisplayLossExit::DisplayLossExit(std::function<void()> onLost) : onLost_(std::move(onLost)) {
    auto* const app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || g_connection.load() != nullptr) {
        return;
    }
    auto* const x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    g_onLost = &onLost_;
    g_stage.store(Stage::Running);
    g_uiThread.store(std::this_thread::get_id());
    g_connection.store(x11->connection());
    g_previous.store(qInstallMessageHandler(handleMessage));
    g_previousXlibHandler = XSetIOErrorHandler(handleXlibIoError);
    active_ = true;
}

DisplayLossExit::~DisplayLossExit() {
    if (!active_) {
        return;
    }
    // The previous handler stays recorded: a message already on its way into handleMessage on
    // another thread is still passed on.
    XSetIOErrorHandler(g_previousXlibHandler);
    qInstallMessageHandler(g_previous.load());
    g_connection.store(nullptr);
    g_uiThread.store(std::thread::id{});
    g_onLost = nullptr;
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Runs Qt-based tests on the offscreen platform, with the close signals blocked from the start
// as the program does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <string>

#include "app/linux/close_requests.h"

int main(int argc, char** argv) {
    sorvane::CloseRequests::blockSignalsEarly();
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and warns without one.
    const std::string runtime = "/tmp/sorvane-app-tests-" + std::to_string(::getuid());
    ::mkdir(runtime.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}

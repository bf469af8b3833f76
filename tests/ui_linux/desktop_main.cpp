// SPDX-License-Identifier: MIT
// Runs the desktop tests on a real X server: a private Xvfb, Qt's xcb platform, and a tray host
// started by the tests themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <exception>
#include <memory>

#include "tests/support/xvfb_server.h"
#include "ui_test_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<sorvane::test::XvfbServer> xvfb;
    try {
        xvfb = std::make_unique<sorvane::test::XvfbServer>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot run the desktop tests without an X server: %s\n",
                     error.what());
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb->display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    sorvane::test::prepareQtEnvironment();
    // The application goes before the X server it is connected to.
    int result = 0;
    {
        QApplication app(argc, argv);
        sorvane::test::configureApplication();
        result = RUN_ALL_TESTS();
    }
    return result;
}

// SPDX-License-Identifier: MIT
// Runs the view's tests on real widgets without a display: Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui_test_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    sorvane::test::prepareQtEnvironment();
    QApplication app(argc, argv);
    sorvane::test::configureApplication();
    return RUN_ALL_TESTS();
}

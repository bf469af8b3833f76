// SPDX-License-Identifier: MIT
#include "qt_test_support.h"

#include <QEventLoop>
#include <QTimer>

namespace sorvane::test {

// Runs a nested event loop that a 2 ms timer ends once the condition holds or the limit passes;
// spinFor reuses it with the clock as the condition.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done()) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || std::chrono::steady_clock::now() >= deadline) {
            loop.quit();
        }
    });
    check.start();
    loop.exec();
    return done();
}

void spinFor(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    // The doubled limit lets the clock condition end the wait first: 50 ms against 100 ms.
    spinUntil([&] { return std::chrono::steady_clock::now() >= until; }, time * 2);
}

}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// Running the keys service's session side (its bus and socket) in a test, beside Qt's loop
// for a program in the same process, and reading its verdict.
#pragma once

#include <QCoreApplication>

#include <poll.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "keys/linux/logind_rules.h"

namespace sorvane::test {

// 'S' for each hotkey the service sends, '-' for each it leaves to the session's Sorvane.
inline std::string sends(LogindRules& rules) {
    std::string text;
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        text += rules.serviceSends(i) ? 'S' : '-';
    }
    return text;
}

// Runs Qt's loop and the service's poll (where there is a service) until `done`.
inline bool runBoth(LogindRules* rules, const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (rules == nullptr) {
            continue;
        }
        std::vector<ISessionRules::Watch> watches = rules->watches();
        std::vector<pollfd> fds;
        for (const auto& watch : watches) {
            fds.push_back({watch.fd, watch.events, 0});
        }
        if (poll(fds.data(), fds.size(), 10) > 0) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents != 0) {
                    watches[i].onReady();
                }
            }
        }
    }
    return done();
}

}  // namespace sorvane::test

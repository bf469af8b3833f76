// SPDX-License-Identifier: MIT
// Notices for the user on standard error: the log panel is hidden, and a desktop session
// keeps what a program writes there (the journal, ~/.xsession-errors).
#pragma once

#include <cstdio>
#include <string>

#include "app/platform_services.h"

namespace sorvane {

class StderrNotices final : public IUserNotices {
public:
    void notice(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// What the program was asked to do on its command line. With no arguments it starts in the
// notification area as always; `switch` sends one command to the switch and ends, so that
// scripts and the desktop's own keyboard shortcuts can switch without the tray.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/exit_codes.h"

namespace sorvane {

enum class CommandKind {
    RunTray,     // no arguments, --settings, or a restored session's -session <id>: the tray
    Status,      // status: what works and what does not, for the user and for bug reports
    Switch,      // switch kvm|audio|all|pc3|pc4 [--now]
    Help,        // --help
    Version,     // --version
    UsageError,  // anything else: usage on standard error, exit code 2
};

struct CommandLine {
    CommandKind kind = CommandKind::RunTray;
    std::uint8_t target = 0;    // for Switch: the report's target byte
    bool now = false;           // for Switch: skip the wait for the shortcut's keys
    bool showSettings = false;  // for RunTray: show the settings window, this copy's or the
                                // running copy's
    std::string error;          // for UsageError: what was wrong, in a sentence
};

// The arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The usage text, ending in a line feed.
std::string usageText();

}  // namespace sorvane

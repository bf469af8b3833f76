// SPDX-License-Identifier: MIT
// `sorvane status`: what works and what does not, in a few lines a user can read and paste
// into a bug report. The platform gathers what it knows of the session, the hotkeys and the
// settings; the switch is looked at here, through the HID interface, without a running copy.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "device/hid_access.h"

namespace sorvane {

struct StatusFacts {
    std::string version;
    std::string session;  // e.g. "X11, desktop GNOME"
    std::string hotkeys;  // one line per hotkey, ready to print, or why none can be told
    std::string settingsPath;
    std::string settingsValues;  // e.g. "Key0=1 Key1=2 Key2=3"
    std::string hooks;           // one line per hook, ready to print (hookStatusLines)
    // Where the rule that opens the switch to the user is, when it is found; nothing on a
    // system that needs no such rule.
    std::optional<std::string> accessRule;
    bool accessRuleNeeded = false;
    // Whether the keys service (sorvane-keys) runs, in a line; nothing where there is none.
    std::string keysService;
};

// Prints the report. Returns 0 when the switch is there and this user can open it, else 1.
int printStatus(const StatusFacts& facts, IHidAccess& hid, std::ostream& out);

}  // namespace sorvane

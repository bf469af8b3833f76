// SPDX-License-Identifier: MIT
#include "app/run_command.h"

#include "device/switch_command.h"

namespace sorvane {
namespace {

// One line each, ready for a terminal or a desktop's shortcut log. `node` is where the
// switch was found, as the user finds it on this system.
std::string failureText(SwitchCommandResult result, const std::string& node) {
    switch (result) {
        case SwitchCommandResult::NoSwitch:
            return "sorvane: the switch is not plugged in (or not powered).";
        case SwitchCommandResult::NotPermitted:
            return "sorvane: the switch is at " + node +
                   ", but this user may not open it. See \"Permissions\" in the README: "
                   "install Sorvane's udev rule, then unplug the switch and plug it in again.";
        case SwitchCommandResult::OpenFailed:
            return "sorvane: the switch is plugged in, but it could not be opened.";
        case SwitchCommandResult::WriteFailed:
            return "sorvane: the switch did not take the command.";
        case SwitchCommandResult::Sent:
            break;
    }
    return "";
}

}  // namespace

int runCommand(const CommandLine& command, IHidAccess& hid, std::ostream& out, std::ostream& err,
               std::string_view version, UserHooks* hooks) {
    switch (command.kind) {
        case CommandKind::Help:
            out << usageText();
            return kExitOk;
        case CommandKind::Version:
            out << "sorvane " << version << '\n';
            return kExitOk;
        case CommandKind::UsageError:
            err << "sorvane: " << command.error << '\n' << usageText();
            return kExitUsage;
        case CommandKind::Switch: {
            std::string path;
            const SwitchCommandResult result = sendSwitchCommandOnce(
                hid, command.target,
                command.now ? std::chrono::milliseconds(0) : kSwitchCommandSettle, &path);
            if (result == SwitchCommandResult::Sent) {
                if (hooks != nullptr) {
                    hooks->switched(command.target, SwitchSource::Command);
                }
                return kExitOk;
            }
            err << failureText(result, hid.nodeForUser(path)) << '\n';
            return kExitFailure;
        }
        case CommandKind::RunTray:
        case CommandKind::Status:
            break;
    }
    // The plain start is not a command, and the status needs the platform's facts: the
    // caller runs those.
    return kExitUsage;
}

}  // namespace sorvane

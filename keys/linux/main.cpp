// SPDX-License-Identifier: MIT
// sorvane-keys: the system service that switches from the lock screen and the login screen.
// Started with no arguments it runs in the foreground until SIGTERM, as systemd starts it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "device/linux/hidraw_access.h"
#include "keys/hotkey_digits.h"
#include "keys/linux/keys_service.h"
#include "keys/linux/logind_rules.h"
#include "keys/pending_switches.h"

namespace sorvane {
namespace {

bool debugLines = false;
bool toJournal = false;

// Lines to standard error; under systemd each gets its syslog level, so that the journal
// files debug lines as such.
void toStandardError(std::string_view /*area*/, Severity severity, std::string_view text) {
    if (severity == Severity::Debug && !debugLines) {
        return;
    }
    const char* level = "";
    if (toJournal) {
        level = severity == Severity::Debug ? "<7>" : severity == Severity::Info ? "<6>" : "<4>";
    }
    std::fprintf(stderr, "%s%.*s\n", level, static_cast<int>(text.size()), text.data());
}

constexpr const char* kUsage =
    "Usage: sorvane-keys [--debug]\n"
    "       sorvane-keys --help | --version\n"
    "\n"
    "Switches the KVM switch on Ctrl+Alt+digit from any keyboard of this machine, where no\n"
    "program of the user's session hears the keys: at the lock screen, the login screen and\n"
    "the text console. It runs as a system service (sorvane-keys.service) until SIGTERM,\n"
    "reads the keyboards without taking any key away from anyone, and keeps no key.\n"
    "\n"
    "  --debug    also log which keyboards it listens to and which hotkeys it matched\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "The digits come from /etc/sorvane/sorvane.INI ([HotKey] Key0, Key1, Key2; 1, 2, 3\n"
    "when missing); SIGHUP reads the file again.\n";

}  // namespace
}  // namespace sorvane

int main(int argc, char** argv) {
    using namespace sorvane;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("sorvane-keys %s\n", SORVANE_VERSION);
            return 0;
        }
        if (argument == "--debug") {
            debugLines = true;
            continue;
        }
        std::fprintf(stderr, "sorvane-keys: unknown argument: %s\n%s", argv[i], kUsage);
        return 2;
    }
    toJournal = std::getenv("JOURNAL_STREAM") != nullptr;
    setDiagnosticsSink(toStandardError);

    // The signals arrive through the service's poll(), never as handlers.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

    KeysServiceOptions options;
    options.settingsPath = kMachineSettingsPath;
    // The switch is told about in the service's own words.
    HidrawAccess hid("/sys", "/dev", HidrawAccess::PermissionNotice::Quiet);
    const char* socketPath = std::getenv("SORVANE_KEYS_SOCKET");
    LogindRules rules(options.settingsPath, socketPath != nullptr ? socketPath : kReportSocketPath);
    if (const std::string problem = rules.socketProblem(); !problem.empty()) {
        // Without it no session's Sorvane can say it holds a hotkey: the service switches for
        // every session, as for one without Sorvane.
        diagnose("keys", Severity::Warning, problem);
    }
    PendingSwitches pending(hid, kHotkeySettle);
    KeysService service(options, pending, rules);
    service.onReload = [&rules] { rules.reload(); };
    return service.run();
}

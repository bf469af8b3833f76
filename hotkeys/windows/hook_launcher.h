// SPDX-License-Identifier: MIT
// The user's hooks on Windows: each run is `cmd.exe /d /s /c "<command>"`, cmd.exe from the
// system folder, in the user's profile folder, with no window and standard input from NUL.
// A thread of the run's own reads what the command prints and logs it ("hooks" area), then
// its exit code; neither the UI thread nor the reader waits for it.
#pragma once

#include <memory>
#include <string>

#include "hotkeys/user_hooks.h"

namespace sorvane {

class Win32HookLauncher final : public IHookLauncher {
public:
    enum class Output {
        Log,      // the tray copy: output and exit code go to the log
        Discard,  // a one-shot command that ends at once: the hook outlives it, its output
                  // goes nowhere
    };
    explicit Win32HookLauncher(Output output = Output::Log) : output_(output) {}

    std::string unsafeReason(const std::string& settingsPath) override;
    std::shared_ptr<IHookRun> start(const std::string& name, const std::string& command,
                                    const HookEnvironment& environment) override;

private:
    Output output_;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The user's hooks on Linux: each run is `/bin/sh -c <command>` in the home folder, standard
// input from /dev/null. A thread of the run's own reads what the command prints and logs it
// ("hooks" area, shown as sorvane.hooks), then its exit status; neither the UI thread nor the
// reader waits for it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hotkeys/user_hooks.h"

namespace sorvane {

class PosixHookLauncher final : public IHookLauncher {
public:
    enum class Output {
        Log,      // the tray copy: output and exit status go to the log
        Discard,  // a one-shot command that ends at once: the hook outlives it, its output
                  // goes nowhere
    };
    explicit PosixHookLauncher(Output output = Output::Log);
    // Stops reading the hooks' output and lets the runs go on without us.
    ~PosixHookLauncher() override;
    PosixHookLauncher(const PosixHookLauncher&) = delete;
    PosixHookLauncher& operator=(const PosixHookLauncher&) = delete;

    std::string unsafeReason(const std::string& settingsPath) override;
    std::shared_ptr<IHookRun> start(const std::string& name, const std::string& command,
                                    const HookEnvironment& environment) override;

private:
    struct Run;
    Output output_;
    int stopPipe_[2] = {-1, -1};  // written to when the launcher goes: the watchers end
    std::mutex mutex_;
    // Each run with the thread that watches it; a finished one is joined at the next start.
    std::vector<std::pair<std::shared_ptr<Run>, std::thread>> watchers_;
};

}  // namespace sorvane

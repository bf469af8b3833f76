// SPDX-License-Identifier: MIT
// Commands of the user's that Sorvane runs around a switch: after it has sent a switch
// command (OnSwitch), when the switch comes on line (OnLine) and when its link is lost
// (OffLine). They are command lines in the settings file's [Hooks] section. This part decides
// when a hook runs, with what in its environment, and whether the file may give commands at
// all; the platform starts the process (IHookLauncher).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/platform_services.h"

namespace sorvane {

inline constexpr const char* kHooksSection = "Hooks";

enum class Hook : std::size_t { OnSwitch, OnLine, OffLine };
inline constexpr std::size_t kHookCount = 3;

// The INI key of each hook, in the order of Hook.
inline constexpr const char* kHookKeys[kHookCount] = {"OnSwitch", "OnLine", "OffLine"};

// What made a switch command go out.
enum class SwitchSource { Hotkey, Button, Tray, Command };

// Names added to a hook's environment, on top of Sorvane's own.
using HookEnvironment = std::vector<std::pair<std::string, std::string>>;

// One started run of a hook.
class IHookRun {
public:
    virtual ~IHookRun() = default;
    // True once the command has ended (its exit status is then in the log).
    virtual bool finished() const = 0;
};

// The platform's side: where the hooks may come from, and starting one.
class IHookLauncher {
public:
    virtual ~IHookLauncher() = default;
    // Why commands from this settings file must not run (another user can change the file or
    // its folder), in a sentence part such as "its folder /x can be written by other users";
    // empty when they may run, and when the file does not exist.
    virtual std::string unsafeReason(const std::string& settingsPath) = 0;
    // Starts `command` through the system's command interpreter in the user's home folder,
    // with `environment` added and no standard input, and returns at once. `name` (the INI key)
    // heads its lines in the log. Null when it could not be started (the log says why).
    virtual std::shared_ptr<IHookRun> start(const std::string& name, const std::string& command,
                                            const HookEnvironment& environment) = 0;
};

// The hooks of a settings file as they stand now.
struct HookSettings {
    std::string commands[kHookCount];  // empty: not set
    std::string unsafe;                // why none of them may run; empty when they may
    bool any() const;
};

HookSettings readHookSettings(const std::string& settingsPath, IHookLauncher& launcher);

// The text of a switch target for SORVANE_TARGET ("kvm", ...); empty for a byte that is not
// a switch target.
std::string hookTargetName(std::uint8_t target);
std::string hookSourceName(SwitchSource source);

// The lines `sorvane status` prints about the hooks, each indented by two spaces.
std::string hookStatusLines(const HookSettings& hooks);

// Runs the hooks of one settings file. The file is read at each event, so that a change to it
// counts from the next event on, without a restart.
class UserHooks {
public:
    // `notices` (may be null) hears once that the file's hooks are ignored, and why.
    UserHooks(IHookLauncher& launcher, IUserNotices* notices, std::string settingsPath);

    // At start-up: tells the user now, rather than at the first event, when the file's
    // hooks will be ignored.
    void check();
    void switched(std::uint8_t target, SwitchSource source);
    void onLine(const std::string& device);
    void offLine(const std::string& device);

private:
    void run(Hook hook, const HookEnvironment& environment);
    // True when the hooks may not run; tells the user, once per reason.
    bool refused(const HookSettings& hooks);

    IHookLauncher& launcher_;
    IUserNotices* notices_;
    std::string settingsPath_;
    std::string unsafeTold_;  // the reason last told, so that it is told once
    std::shared_ptr<IHookRun> runs_[kHookCount];
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The programs' exit statuses, the same for the tray program and its commands.
#pragma once

namespace sorvane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // failed, or the switch cannot be used
inline constexpr int kExitUsage = 2;    // the command line was not understood

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "hotkeys/linux/hotkeys_log.h"

namespace sorvane {

Q_LOGGING_CATEGORY(lcHotkeys, "sorvane.hotkeys", QtInfoMsg)

}  // namespace sorvane

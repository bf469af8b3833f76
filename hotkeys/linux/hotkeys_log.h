// SPDX-License-Identifier: MIT
// The log of the hotkeys on Linux: "sorvane.hotkeys", its warnings and notes shown by default,
// its debug lines with QT_LOGGING_RULES="sorvane.*.debug=true".
#pragma once

#include <QLoggingCategory>

namespace sorvane {

Q_DECLARE_LOGGING_CATEGORY(lcHotkeys)

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// Resource numbers of the program's icons, shared by the resource script and the code. The
// lowest number is the one Explorer shows for the program.
#pragma once

#define SORVANE_ICON_ONLINE 1
#define SORVANE_ICON_OFFLINE 2

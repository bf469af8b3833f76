// SPDX-License-Identifier: MIT
// The Windows headers of the HID stack. The HID class library's header has no C linkage
// block of its own in mingw-w64.
#pragma once

#include <windows.h>

#include <setupapi.h>

extern "C" {
#include <hidsdi.h>
}

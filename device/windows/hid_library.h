// SPDX-License-Identifier: MIT
// The functions of the HID class library (hid.dll) and of SetupAPI, loaded at run time from
// the system folder only. hid.dll is no KnownDLL: imported statically, it would be looked for
// beside the program first, where a portable copy's folder, or the installed copy's folder
// under the user's own profile, lets anyone who can write there run code as this user.
#pragma once

#include "device/windows/hid_sdk.h"

namespace sorvane {

struct HidLibrary {
    decltype(&::HidD_GetHidGuid) GetHidGuid;
    decltype(&::HidD_GetAttributes) GetAttributes;
    decltype(&::HidD_GetManufacturerString) GetManufacturerString;
    decltype(&::HidD_GetProductString) GetProductString;
    decltype(&::SetupDiGetClassDevsA) GetClassDevs;
    decltype(&::SetupDiDestroyDeviceInfoList) DestroyDeviceInfoList;
    decltype(&::SetupDiEnumDeviceInterfaces) EnumDeviceInterfaces;
    decltype(&::SetupDiGetDeviceInterfaceDetailA) GetDeviceInterfaceDetail;
};

// Loaded on first use. Should a library or function be missing from the system folder, its
// functions fail (no device is found, ERROR_MOD_NOT_FOUND) rather than end the program.
const HidLibrary& hidLibrary();

}  // namespace sorvane

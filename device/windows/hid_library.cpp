// SPDX-License-Identifier: MIT
#include "device/windows/hid_library.h"

#include "base/windows/system_libraries.h"

namespace sorvane {
namespace {

// The HID interface class, as HidD_GetHidGuid gives it.
constexpr GUID kHidInterfaceClass = {
    0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// Stand-ins for functions that could not be loaded: each fails as the real one would.
void WINAPI missingGetHidGuid(LPGUID guid) {
    *guid = kHidInterfaceClass;
}
// Leaves the attributes structure unwritten, so a caller may use it only after a TRUE result.
BOOLEAN WINAPI missingGetAttributes(HANDLE, PHIDD_ATTRIBUTES) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
}
// Serves both the manufacturer and the product string, whose functions share this signature. The
// buffer is left as it was.
BOOLEAN WINAPI missingGetString(HANDLE, PVOID, ULONG) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
}
// This function signals failure with INVALID_HANDLE_VALUE, not null, so callers' usual check works
// on the stub too.
HDEVINFO WINAPI missingGetClassDevs(const GUID*, PCSTR, HWND, DWORD) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}
// Does nothing and reports success, leaving the last error as an earlier call set it.
BOOL WINAPI missingDestroyDeviceInfoList(HDEVINFO) {
    return TRUE;
}
// The error differs from ERROR_NO_MORE_ITEMS, which marks the normal end of an enumeration, so a
// caller can tell the two apart.
BOOL WINAPI missingEnumDeviceInterfaces(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD,
                                        PSP_DEVICE_INTERFACE_DATA) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
}
// Writes no required size, and a size query fails with this error instead of
// ERROR_INSUFFICIENT_BUFFER.
BOOL WINAPI missingGetDeviceInterfaceDetail(HDEVINFO, PSP_DEVICE_INTERFACE_DATA,
                                            PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD, PDWORD,
                                            PSP_DEVINFO_DATA) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
}

// Function is deduced from both the table's field and the stub, so a stub whose signature differs
// from the field does not compile. Nothing checks the exported function against that type: name
// and field must be paired correctly by hand.
template <typename Function>
void load(HMODULE library, const char* name, Function& function, Function missing) {
    const FARPROC found = library != nullptr ? GetProcAddress(library, name) : nullptr;
    // GetProcAddress gives every function the one type FARPROC.
    function =
        found != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(found)) : missing;
}

// Each function is resolved on its own and falls back to its own stub, so no pointer in the table
// is null, even when a library or a single export is absent.
HidLibrary loadHidLibrary() {
    // Never freed: the functions are used until the program ends.
    const HMODULE hid = loadSystemLibrary(L"hid.dll");
    const HMODULE setupApi = loadSystemLibrary(L"setupapi.dll");
    HidLibrary library{};
    load(hid, "HidD_GetHidGuid", library.GetHidGuid, &missingGetHidGuid);
    load(hid, "HidD_GetAttributes", library.GetAttributes, &missingGetAttributes);
    load(hid, "HidD_GetManufacturerString", library.GetManufacturerString, &missingGetString);
    load(hid, "HidD_GetProductString", library.GetProductString, &missingGetString);
    // The names ending in A are the ANSI variants, matching the PCSTR and DETAIL_DATA_A parameters
    // of the stubs.
    load(setupApi, "SetupDiGetClassDevsA", library.GetClassDevs, &missingGetClassDevs);
    load(setupApi, "SetupDiDestroyDeviceInfoList", library.DestroyDeviceInfoList,
         &missingDestroyDeviceInfoList);
    load(setupApi, "SetupDiEnumDeviceInterfaces", library.EnumDeviceInterfaces,
         &missingEnumDeviceInterfaces);
    load(setupApi, "SetupDiGetDeviceInterfaceDetailA", library.GetDeviceInterfaceDetail,
         &missingGetDeviceInterfaceDetail);
    return library;
}

}  // namespace

const HidLibrary& hidLibrary() {
    // Loaded on the first call, once even if several threads arrive together. The outcome is kept,
    // stubs included: a library that failed to load is not tried again.
    static const HidLibrary library = loadHidLibrary();
    return library;
}

}  // namespace sorvane

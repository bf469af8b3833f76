// SPDX-License-Identifier: MIT
// A hid.dll as another user would plant it beside the program: it exports the names the
// program could import, and when loaded it leaves a file named "planted-dll-ran" beside
// itself, which the tests look for.
#include <windows.h>

#include <string>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
        std::wstring mark(path, length);
        mark = mark.substr(0, mark.find_last_of(L'\\') + 1) + L"planted-dll-ran";
        const HANDLE file = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    return TRUE;
}

__declspec(dllexport) void WINAPI HidD_GetHidGuid(GUID* guid) {
    *guid = GUID{0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
}
__declspec(dllexport) BOOLEAN WINAPI HidD_GetAttributes(HANDLE, void*) {
    return FALSE;
}
__declspec(dllexport) BOOLEAN WINAPI HidD_GetManufacturerString(HANDLE, void*, ULONG) {
    return FALSE;
}
__declspec(dllexport) BOOLEAN WINAPI HidD_GetProductString(HANDLE, void*, ULONG) {
    return FALSE;
}

}  // extern "C"

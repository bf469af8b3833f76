// SPDX-License-Identifier: MIT
// DLLs from the system folder only. The folder of the program is searched first by default,
// and a portable copy's folder, or the installed copy's folder under the user's profile, may
// be writable by others: a DLL of a system name planted there would run as this user.
#pragma once

#include <windows.h>

namespace sorvane {

// The program's first call: every later load of a DLL by name, by the program or by the
// system's own DLLs on its behalf, searches the system folder only. Where the system lacks
// that setting (Windows 7 without its update), the current folder is at least left out.
void restrictDllSearchToSystemFolder();

// Loads a DLL of the system by its name from the system folder; nullptr when it is not there.
HMODULE loadSystemLibrary(const wchar_t* name);

}  // namespace sorvane

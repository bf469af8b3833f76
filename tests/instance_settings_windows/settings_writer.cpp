// SPDX-License-Identifier: MIT
// A helper for the settings location tests: finds its own settings file as the program does,
// and writes one value to it. Exit code 0 when the file was written and reads back.
#include "hotkeys/ini_file.h"
#include "hotkeys/windows/settings_location.h"

int main() {
    const std::string path = sorvane::win32::windowsSettingsPath();
    {
        sorvane::IniFile ini(path);
        ini.WriteInteger("HotKey", "Key0", 1);
    }
    return sorvane::IniFile(path).ReadInteger("HotKey", "Key0", -1) == 1 ? 0 : 1;
}

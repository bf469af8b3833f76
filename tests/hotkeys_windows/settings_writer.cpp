// SPDX-License-Identifier: MIT
// A helper for the settings location tests: finds its own settings file as the program does,
// and writes one value to it. Exit code 0 when the file was written and reads back; else the
// path it tried is on standard error.
#include <cstdio>

#include "hotkeys/ini_file.h"
#include "hotkeys/windows/settings_location.h"

int main() {
    const std::string path = sorvane::windowsSettingsPath();
    bool written = false;
    {
        sorvane::IniFile ini(path);
        ini.WriteInteger("HotKey", "Key0", 1);
        written = ini.UpdateFile().ok;
    }
    if (written && sorvane::IniFile(path).ReadInteger("HotKey", "Key0", -1) == 1) {
        return 0;
    }
    std::fprintf(stderr, "settings_writer: %s written: %d\n", path.c_str(), written ? 1 : 0);
    return 1;
}

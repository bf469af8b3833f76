// SPDX-License-Identifier: MIT
// Where the settings file lives.
#include <gtest/gtest.h>

#include "hotkeys/settings_path.h"

namespace sorvane::test {
namespace {

// Linux's rule; Windows decides by its own folders, tested with the Win32 layer.
#ifndef _WIN32
TEST(SettingsPathTest, BesideTheExecutableOrPerUserWhenInstalled) {
    struct Case {
        const char* exe;
        const char* installedBin;
        const char* configHome;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/u/build/sorvane", "/usr/bin", "/home/u/.config", "/home/u/build/sorvane.INI"},
        {"/opt/s.v/sorvane.bin", "/usr/bin", "/home/u/.config", "/opt/s.v/sorvane.INI"},
        {"/usr/bin/sorvane", "/usr/bin", "/home/u/.config", "/home/u/.config/sorvane/sorvane.INI"},
        {"/usr/local/bin/sorvane", "/usr/local/bin/", "/x", "/x/sorvane/sorvane.INI"},
        {"/usr/bin/sorvane", "/usr/bin", "", "/usr/bin/sorvane.INI"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseSettingsPath(c.exe, c.installedBin, c.configHome), c.expected) << c.exe;
    }
}
#endif

}  // namespace
}  // namespace sorvane::test

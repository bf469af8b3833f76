// SPDX-License-Identifier: MIT
// A notification area for the tests' private X server: trayer, an XEmbed tray host that needs
// no window manager. It runs for as long as the object lives, and also ends with the test
// process if that dies first.
#pragma once

#include <QProcess>

namespace sorvane::test {

class TrayHost {
public:
    TrayHost();   // starts trayer on $DISPLAY; fails the test when it cannot start
    ~TrayHost();  // ends it and waits for it
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

private:
    QProcess trayer_;
};

}  // namespace sorvane::test

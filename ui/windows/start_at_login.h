// SPDX-License-Identifier: MIT
// "Start at login" on Windows: the value "Sorvane" under the user's Run key, holding the
// quoted path of sorvane.exe, as the installer's own choice writes it. The tray menu reads
// and writes it here; the installer's choice and this item are then the same setting, and
// a change made by one shows in the other.
#pragma once

#include <string>

namespace sorvane {

class StartAtLogin {
public:
    // The Run key of the current user, value "Sorvane". A test gives a key of its own.
    explicit StartAtLogin(std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                          std::wstring value = L"Sorvane");

    // Whether Sorvane starts at login: the value is there (whichever copy it names).
    bool enabled() const;
    // Writes this program's quoted path, or removes the value. False when that failed.
    bool setEnabled(bool on) const;

private:
    std::wstring key_;
    std::wstring value_;
};

}  // namespace sorvane

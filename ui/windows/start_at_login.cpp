// SPDX-License-Identifier: MIT
#include "ui/windows/start_at_login.h"

#include <windows.h>

#include <vector>

namespace sorvane {

StartAtLogin::StartAtLogin(std::wstring key, std::wstring value)
    : key_(std::move(key)), value_(std::move(value)) {}

bool StartAtLogin::enabled() const {
    DWORD size = 0;
    return RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), value_.c_str(),
                        RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr,
                        &size) == ERROR_SUCCESS;
}

bool StartAtLogin::setEnabled(bool on) const {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    LSTATUS status = ERROR_SUCCESS;
    if (on) {
        // The full path, which may be longer than MAX_PATH.
        std::vector<wchar_t> path(MAX_PATH);
        DWORD length = 0;
        while ((length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()))) == path.size()) {
            path.resize(path.size() * 2);
        }
        // Quoted, as the installer writes it: a path with blanks would otherwise be read as
        // a program and its arguments.
        const std::wstring command = L"\"" + std::wstring(path.data(), length) + L"\"";
        status = RegSetValueExW(key, value_.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        status = RegDeleteValueW(key, value_.c_str());
        if (status == ERROR_FILE_NOT_FOUND) {
            status = ERROR_SUCCESS;
        }
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

}  // namespace sorvane

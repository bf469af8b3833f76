// SPDX-License-Identifier: MIT
#include "hotkeys/windows/win32_hotkeys.h"

#include <utility>

#include "hotkeys/windows/key_releases.h"

namespace sorvane::win32 {

namespace {

UINT windowsModifiers(unsigned modifiers) {
    UINT result = 0;
    if (modifiers & kModAlt) {
        result |= MOD_ALT;
    }
    if (modifiers & kModControl) {
        result |= MOD_CONTROL;
    }
    return result;
}

}  // namespace

Win32Hotkeys::Win32Hotkeys(HWND window, std::function<void(int id)> onHotKey)
    : window_(window), onHotKey_(std::move(onHotKey)) {}

bool Win32Hotkeys::registerHotKey(int id, unsigned modifiers, unsigned virtualKey) {
    return RegisterHotKey(window_, id, windowsModifiers(modifiers), virtualKey) != FALSE;
}

void Win32Hotkeys::unregisterHotKey(int id) {
    UnregisterHotKey(window_, id);
}

bool Win32Hotkeys::handleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_HOTKEY) {
        return false;
    }
    result = 0;
    if (onHotKey_) {
        onHotKey_(static_cast<int>(wParam));
    }
    return true;
}

void Win32KeyInjector::releaseKeys(const std::vector<unsigned>& virtualKeys) {
    constexpr UINT kVirtualKeyToScanCodeEx = 4;  // MAPVK_VK_TO_VSC_EX, from Windows Vista
    const std::vector<KeyRelease> releases = plannedReleases(
        virtualKeys, [](unsigned key) { return (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0; },
        [](unsigned key) { return MapVirtualKeyW(key, kVirtualKeyToScanCodeEx); });
    std::vector<INPUT> inputs;
    for (const KeyRelease& release : releases) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(release.virtualKey);
        input.ki.wScan = static_cast<WORD>(release.scanCode);
        input.ki.dwFlags = KEYEVENTF_KEYUP | (release.extended ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(input);
    }
    // One call, so that no key the user presses meanwhile comes between the releases.
    if (!inputs.empty()) {
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }
}

}  // namespace sorvane::win32

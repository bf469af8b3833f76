// SPDX-License-Identifier: MIT
#include "hotkeys/windows/win32_hotkeys.h"

#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "base/windows/wide_text.h"
#include "hotkeys/windows/key_releases.h"
#include "hotkeys/windows/typed_text.h"

namespace sorvane {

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

HotkeyResult Win32Hotkeys::registerHotKey(int id, unsigned modifiers, unsigned virtualKey) {
    if (RegisterHotKey(window_, id, windowsModifiers(modifiers), virtualKey) != FALSE) {
        return HotkeyResult::registered();
    }
    const DWORD error = GetLastError();
    if (error == ERROR_HOTKEY_ALREADY_REGISTERED) {
        return HotkeyResult::refused(
            "another program, or another Sorvane hotkey, holds these keys");
    }
    return HotkeyResult::refused("Windows refused the keys, error " + std::to_string(error));
}

void Win32Hotkeys::unregisterHotKey(int id) {
    UnregisterHotKey(window_, id);
}

std::string Win32Hotkeys::alsoTypes(unsigned modifiers, unsigned virtualKey) {
    if ((modifiers & (kModControl | kModAlt)) != (kModControl | kModAlt) || virtualKey > 0xFF) {
        return {};
    }
    // The layout the user types with in this session's threads, and the key as AltGr makes
    // it: Ctrl and Alt down, on both of their sides.
    const HKL layout = GetKeyboardLayout(0);
    BYTE state[256] = {};
    for (int key : {VK_CONTROL, VK_MENU, VK_LCONTROL, VK_RMENU}) {
        state[key] = 0x80;
    }
    const UINT scanCode = MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, layout);
    wchar_t buffer[8] = {};
    // 4: leave the keyboard's dead-key state as it is (from Windows 10 1607).
    const int result = ToUnicodeEx(virtualKey, scanCode, state, buffer,
                                   static_cast<int>(std::size(buffer)) - 1, 4, layout);
    if (result < 0) {
        // Older systems keep the dead key pending; a second call takes it off again.
        wchar_t flush[8] = {};
        ToUnicodeEx(virtualKey, scanCode, state, flush, static_cast<int>(std::size(flush)) - 1, 4,
                    layout);
    }
    const std::wstring typed = typedText(result, buffer);
    if (typed.empty()) {
        return {};
    }
    const std::optional<std::string> narrow = narrowFromWideExactly(typed, LookAlikes::Allowed);
    return !narrow || narrow->empty() ? std::string("a character") : *narrow;
}

bool Win32Hotkeys::handleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message == WM_INPUTLANGCHANGE) {
        if (onLayoutChange_) {
            onLayoutChange_();
        }
        return false;  // the default handling passes it on to the window's children
    }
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
        virtualKeys,
        [](unsigned key) { return (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0; },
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

}  // namespace sorvane

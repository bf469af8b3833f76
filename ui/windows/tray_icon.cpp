// SPDX-License-Identifier: MIT
#include "ui/windows/tray_icon.h"

#include <windowsx.h>

#include <cwchar>
#include <utility>

#include "base/windows/wide_text.h"
#include "ui/windows/dpi_scale.h"
#include "ui/windows/icon_resources.h"

namespace sorvane {

namespace {

constexpr UINT kIconId = 1;
constexpr int kOnLine = 0;
constexpr int kOffLine = 1;

HICON loadSmallIcon(int resource, int size) {
    auto* icon =
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    // A program built without its artwork still shows an icon to click.
    return icon ? icon : LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
}

}  // namespace

Win32TrayIcon::Win32TrayIcon(HWND owner, UINT callbackMessage, int dpi, ShellNotify shell)
    : owner_(owner),
      callbackMessage_(callbackMessage),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")),
      shell_(std::move(shell)),
      clickGate_(GetDoubleClickTime()) {
    const int size = smallIconSize(dpi);
    icons_[kOnLine] = loadSmallIcon(SORVANE_ICON_ONLINE, size);
    icons_[kOffLine] = loadSmallIcon(SORVANE_ICON_OFFLINE, size);
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, kSettingCommand, L"Setting");
    AppendMenuW(menu_, MF_STRING, kStartAtLoginCommand, L"Start at login");
    AppendMenuW(menu_, MF_STRING, kExitCommand, L"Exit");
    add();
}

Win32TrayIcon::~Win32TrayIcon() {
    NOTIFYICONDATAW removal = data(0);
    shell_(NIM_DELETE, &removal);
    DestroyMenu(menu_);
    for (HICON icon : icons_) {
        DestroyIcon(icon);  // fails harmlessly for the shared stand-in
    }
}

NOTIFYICONDATAW Win32TrayIcon::data(UINT flags) const {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = owner_;
    icon.uID = kIconId;
    icon.uFlags = flags;
    icon.uCallbackMessage = callbackMessage_;
    icon.hIcon = icons_[image_];
    wcsncpy(icon.szTip, toolTip_.c_str(), std::size(icon.szTip) - 1);
    return icon;
}

void Win32TrayIcon::add() {
    NOTIFYICONDATAW icon = data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // Fails while Explorer is not running yet (early at log-in); its "TaskbarCreated" brings
    // the icon then.
    shell_(NIM_ADD, &icon);
    // The current callbacks: a selection (mouse or keyboard: Win+B, arrows, Enter) and a
    // context menu with the point to open it at. A shell that refuses keeps the old ones.
    // Asked also when the icon is there already, as after a "TaskbarCreated" it had seen.
    NOTIFYICONDATAW version = data(0);
    version.uVersion = NOTIFYICON_VERSION_4;
    currentCallbacks_ = shell_(NIM_SETVERSION, &version) != FALSE;
}

void Win32TrayIcon::setImage(int index) {
    if ((index != kOnLine && index != kOffLine) || index == image_) {
        return;
    }
    image_ = index;
    NOTIFYICONDATAW icon = data(NIF_ICON);
    if (!shell_(NIM_MODIFY, &icon)) {
        add();  // the shell lost it
    }
}

void Win32TrayIcon::setToolTip(const std::wstring& text) {
    if (text == toolTip_) {
        return;
    }
    toolTip_ = text;
    NOTIFYICONDATAW icon = data(NIF_TIP);
    if (!shell_(NIM_MODIFY, &icon)) {
        add();
    }
}

void Win32TrayIcon::showNotice(const std::string& text) {
    NOTIFYICONDATAW icon = data(NIF_INFO);
    const std::wstring wide = wideFromNarrow(text);
    wcsncpy(icon.szInfo, wide.c_str(), std::size(icon.szInfo) - 1);
    wcsncpy(icon.szInfoTitle, L"Sorvane", std::size(icon.szInfoTitle) - 1);
    icon.dwInfoFlags = NIIF_WARNING;
    shell_(NIM_MODIFY, &icon);
}

void Win32TrayIcon::openMenu(POINT at) {
    // The user, or the installer, may have changed it since the menu was last open.
    CheckMenuItem(menu_, kStartAtLoginCommand,
                  MF_BYCOMMAND | (startAtLogin_.enabled() ? MF_CHECKED : MF_UNCHECKED));
    // Without this the menu stays open when the user clicks elsewhere.
    SetForegroundWindow(owner_);
    const UINT command = static_cast<UINT>(
        TrackPopupMenuEx(menu_, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, owner_, nullptr));
    PostMessageW(owner_, WM_NULL, 0, 0);
    if (command != 0) {
        PostMessageW(owner_, WM_COMMAND, command, 0);
    } else if (currentCallbacks_) {
        // Dismissed (Esc, or a click elsewhere): the keyboard focus goes back to the icon,
        // where a keyboard user left it.
        NOTIFYICONDATAW focus = data(0);
        shell_(NIM_SETFOCUS, &focus);
    }
}

void Win32TrayIcon::select() {
    if (clickGate_.accept(GetTickCount()) && onClick_) {
        onClick_();
    }
}

bool Win32TrayIcon::handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (message == callbackMessage_) {
        const UINT event = LOWORD(lParam);
        if (currentCallbacks_) {
            // The shell says what the user did, a click being a selection on release.
            if (event == NIN_SELECT || event == NIN_KEYSELECT) {
                select();
            } else if (event == WM_CONTEXTMENU) {
                // At the icon when opened from the keyboard, at the pointer otherwise.
                openMenu(POINT{GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)});
            }
            return true;
        }
        // The older callbacks: plain mouse messages, taken when the button is released.
        if (event == WM_LBUTTONUP) {
            select();
        } else if (event == WM_RBUTTONUP) {
            POINT at{};
            GetCursorPos(&at);
            openMenu(at);
        }
        return true;
    }
    if (message == WM_SETTINGCHANGE) {
        clickGate_.setDoubleClickTime(GetDoubleClickTime());
        return false;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && lParam == 0) {
        const UINT command = LOWORD(wParam);
        if (command == kSettingCommand) {
            if (onSetting_) {
                onSetting_();
            }
            return true;
        }
        if (command == kStartAtLoginCommand) {
            startAtLogin_.setEnabled(!startAtLogin_.enabled());
            return true;
        }
        if (command == kExitCommand) {
            if (onExit_) {
                onExit_();
            }
            return true;
        }
        return false;
    }
    if (taskbarCreated_ != 0 && message == taskbarCreated_) {
        add();
        return true;
    }
    return false;
}

}  // namespace sorvane

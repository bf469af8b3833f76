// SPDX-License-Identifier: MIT
// The icon in the notification area: two images of the same glyph (on line in full colour, off
// line greyed), the tooltip "Sorvane", a click or a selection from the keyboard (a double click
// counts once), and the menu "Setting" / "Start at login" / "Exit" opened where the right
// button is released, or at the icon from the keyboard. It comes back by itself when Explorer
// restarts.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <string>

#include "ui/click_gate.h"
#include "ui/windows/start_at_login.h"

namespace sorvane {

// Shell_NotifyIconW, or a stand-in that watches the calls in tests.
using ShellNotify = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;

class Win32TrayIcon {
public:
    // The icon's messages come to `owner` as `callbackMessage`; the menu's commands come to
    // it as WM_COMMAND with kSettingCommand and kExitCommand. Added at once, off line.
    Win32TrayIcon(HWND owner, UINT callbackMessage, int dpi,
                  ShellNotify shell = &Shell_NotifyIconW);
    ~Win32TrayIcon();  // removes the icon
    Win32TrayIcon(const Win32TrayIcon&) = delete;
    Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

    static constexpr UINT kSettingCommand = 200;
    static constexpr UINT kExitCommand = 201;
    static constexpr UINT kStartAtLoginCommand = 202;

    // 0 on line, 1 off line; another value is ignored. The shell is not called when the image
    // stays the same.
    void setImage(int index);
    int image() const { return image_; }

    // The tooltip (at first "Sorvane"); the shell shows at most 127 characters of it. The
    // shell is not called when it stays the same.
    void setToolTip(const std::wstring& text);
    const std::wstring& toolTip() const { return toolTip_; }

    // A short message for the user as a balloon at the icon (narrow text). Where the shell
    // shows none, nothing is lost but the message.
    void showNotice(const std::string& text);

    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    void setOnSetting(std::function<void()> onSetting) { onSetting_ = std::move(onSetting); }
    void setOnExit(std::function<void()> onExit) { onExit_ = std::move(onExit); }

    // The owner's messages that belong to the icon: its callback, its menu's commands and
    // Explorer's "TaskbarCreated". True when taken.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    HMENU menu() const { return menu_; }
    // Where "Start at login" keeps its setting (the user's Run key unless a test says).
    void setStartAtLogin(StartAtLogin place) { startAtLogin_ = std::move(place); }

private:
    NOTIFYICONDATAW data(UINT flags) const;
    void add();
    void openMenu(POINT at);
    void select();

    HWND owner_;
    UINT callbackMessage_;
    UINT taskbarCreated_;
    ShellNotify shell_;
    HICON icons_[2] = {nullptr, nullptr};
    HMENU menu_ = nullptr;
    StartAtLogin startAtLogin_;
    int image_ = 1;
    std::wstring toolTip_ = L"Sorvane";
    ClickGate clickGate_;
    // The shell took NOTIFYICON_VERSION_4: selections and context menus, not mouse messages.
    bool currentCallbacks_ = false;
    std::function<void()> onClick_;
    std::function<void()> onSetting_;
    std::function<void()> onExit_;
};

}  // namespace sorvane

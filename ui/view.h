// SPDX-License-Identifier: MIT
// What the form needs of its window, controls and tray icon. The form owns the logic; a view
// only draws the controls and forwards what the user does to the form's handlers.
#pragma once

#include <cstddef>

#include <string>

namespace sorvane {

inline constexpr std::size_t kMaxLogEntries = 10000;

// The controls the form reads or changes, named as on the window.
enum class Control {
    Button_KVM,
    Button_OTP,
    Button_All,
    Button3,
    Button4,
    SettingExit,
    KVMHotKeyBox,
    PC1HotKeyBox,
    PC2HotKeyBox,
    PC3HotKeyBox,
    PC4HotKeyBox,
    GroupBox1,
    HIDStart,
    HIDWrite,
    HIDEcho,
    Edit2,
    Edit3,
    Edit4,
    Edit5,
    Edit6,
};

// The tray's picture: the switch on line, or off line. The values are the image indexes of
// the platforms' image lists.
enum TrayImage : int {
    kTrayOnLine = 0,
    kTrayOffLine = 1,
    // Off line because the switch is there but this user may not open it.
    kTrayNotPermitted = 2,
};

class IView {
public:
    virtual ~IView() = default;

    // Text shown on a button or held in a text field. Narrow text (UTF-8 here).
    virtual std::string text(Control control) const = 0;
    virtual void setText(Control control, const std::string& text) = 0;

    // Selected item of a drop-down list; -1 for no selection. Setting it from code does not
    // count as the user's pick.
    virtual int itemIndex(Control control) const = 0;
    virtual void setItemIndex(Control control, int index) = 0;

    virtual bool enabled(Control control) const = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;

    // The main window.
    virtual void showMainWindow() = 0;
    virtual void hideMainWindow() = 0;

    // The diagnostic log: a list of entries, each narrow text exactly as formatted. It keeps
    // the newest kMaxLogEntries, dropping the oldest: a switch that keeps sending would
    // otherwise grow it without end while Sorvane sits in the tray for months.
    virtual void clearLog() = 0;
    virtual void appendLog(const std::string& entry) = 0;

    virtual void setTrayImage(TrayImage image) = 0;
    // The tray icon's tooltip, one or more lines of narrow text.
    virtual void setTrayToolTip(const std::string& text) = 0;

    // Ends the event loop; the process then exits with code 0.
    virtual void quitApplication() = 0;
};

// What the user does in the window and the tray, as the form's handlers take it. A view
// forwards each action here; it knows nothing else of the form.
class IViewEvents {
public:
    virtual ~IViewEvents() = default;

    virtual void Button_KVMClick() = 0;
    virtual void Button_OTPClick() = 0;
    virtual void Button_AllClick() = 0;
    virtual void Button3Click() = 0;
    virtual void Button4Click() = 0;
    virtual void SettingExitClick() = 0;
    virtual void HIDStartClick() = 0;
    virtual void HIDWriteClick() = 0;
    virtual void HIDEchoClick() = 0;
    // The user picked a digit in one of the hotkey boxes (not a selection made by code).
    virtual void PC1HotKeyBoxChange(Control sender) = 0;
    // A primary click on the tray icon, and the tray menu's two items.
    virtual void TrayIcon1Click() = 0;
    virtual void Setting1Click() = 0;
    virtual void exit1Click() = 0;
    // A close request that reaches the main window; true when it goes ahead.
    virtual bool WMClose() = 0;
};

}  // namespace sorvane

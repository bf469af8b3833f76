// SPDX-License-Identifier: MIT
// The Win32 view of the form: the main window, its controls and the tray icon. It draws,
// keeps the log, and forwards what the user does to the form's handlers; the form holds all
// state.
//
// Made before the form, given to the form, then told where the user's actions go with
// attachEvents(); until then they go nowhere.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/view.h"
#include "ui/windows/main_window.h"
#include "ui/windows/tray_icon.h"

namespace sorvane {

// The message by which the tray icon reports to the main window.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;
// Posted when a digit box's opened list has closed: the box then shows what was picked.
inline constexpr UINT kDigitListClosedMessage = WM_APP + 2;

class Win32View final : public IView {
public:
    explicit Win32View(HWND owner = nullptr, int dpi = 0, ShellNotify shell = &Shell_NotifyIconW);
    ~Win32View() override;
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    void attachEvents(IViewEvents& events) { events_ = &events; }
    // From now on the user's actions go nowhere (the form is about to go).
    void detachEvents() { events_ = nullptr; }

    std::string text(Control control) const override;
    void setText(Control control, const std::string& text) override;
    int itemIndex(Control control) const override;
    void setItemIndex(Control control, int index) override;
    bool enabled(Control control) const override;
    void setEnabled(Control control, bool enabled) override;
    void showMainWindow() override;
    void hideMainWindow() override;
    void clearLog() override;
    void appendLog(const std::string& entry) override;
    void setTrayImage(TrayImage image) override;
    void setTrayToolTip(const std::string& text) override;
    void quitApplication() override;

    Win32MainWindow& window() { return *window_; }
    Win32TrayIcon& tray() { return *tray_; }
    const std::deque<std::string>& logEntries() const { return log_; }
    bool quitRequested() const { return quitRequested_; }

private:
    void onCommand(const ControlPlace& place, WORD code);
    // Return (IDOK) and Escape (IDCANCEL) from the dialog manager.
    void onDialogKey(WORD id);
    // A digit box's digit is the user's choice when they settle on it (the opened list closed
    // with a pick, Return, the focus gone), not at each step through the closed list, which
    // would run the swap rule against every digit on the way. The form's handler runs once,
    // when the digit differs from the one taken last.
    void settle(Control box);
    void settleAll();

    std::unique_ptr<Win32MainWindow> window_;
    std::unique_ptr<Win32TrayIcon> tray_;
    IViewEvents* events_ = nullptr;
    std::deque<std::string> log_;
    bool quitRequested_ = false;
    std::map<Control, int> takenDigits_;  // the digit each box showed when last taken or set
};

}  // namespace sorvane

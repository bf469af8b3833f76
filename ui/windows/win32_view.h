// The Win32 view of the form: the main window, its controls and the tray icon. It draws,
// keeps the log, and tells its events what the user does; the form holds all state. The
// events are wired to the form's handlers by the program.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/view.h"
#include "ui/windows/main_window.h"
#include "ui/windows/tray_icon.h"

namespace sorvane::win32 {

// What the user does, for the form. Unset events are ignored.
struct ViewEvents {
    std::function<void(Control button)> clicked;
    std::function<void(Control box)> digitPicked;  // the user's pick only, never the code's
    std::function<void()> trayClicked;
    std::function<void()> settingChosen;
    std::function<void()> exitChosen;
    std::function<void()> closeRequested;  // WM_CLOSE reached the main window
};

// The message by which the tray icon reports to the main window.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;

class Win32View final : public IView {
public:
    explicit Win32View(HWND owner = nullptr, int dpi = 0, ShellNotify shell = &Shell_NotifyIconW);
    ~Win32View() override;
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    void setEvents(ViewEvents events) { events_ = std::move(events); }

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
    void setTrayImage(int index) override;
    void quitApplication() override;

    MainWindow& window() { return *window_; }
    TrayIcon& tray() { return *tray_; }
    const std::vector<std::string>& logEntries() const { return log_; }
    bool quitRequested() const { return quitRequested_; }

private:
    void onCommand(const ControlPlace& place, WORD code);

    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TrayIcon> tray_;
    ViewEvents events_;
    std::vector<std::string> log_;
    bool quitRequested_ = false;
};

}  // namespace sorvane::win32

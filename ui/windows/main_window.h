// SPDX-License-Identifier: MIT
// The main window: a small fixed window of class "TUSBHIDForm", hidden until the user asks for
// it, with the switch buttons and the hotkey digit boxes, plus the controls of the diagnostic
// panel, which exist and work but are never shown. It builds and places the controls at the
// monitor's density and hands every message it does not draw itself to its handlers; wiring
// them to the form is the view's job.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/windows/window_message_handler.h"
#include "ui/view.h"
#include "ui/window_layout.h"

namespace sorvane {

class AccessibleNames;

inline constexpr const wchar_t* kMainWindowClass = L"TUSBHIDForm";
inline constexpr const wchar_t* kMainWindowCaption = L"Sorvane";

// The window's ground and the colours of the labels on it: silver as it was drawn, or the
// system's own colours when the user has high contrast on.
struct WindowColours {
    COLORREF ground;
    COLORREF text;
    HBRUSH groundBrush;  // the system's or a shared one: never deleted
};
WindowColours windowColours(bool highContrast);
bool highContrastOn();

class Win32MainWindow {
public:
    // `owner` is the application's hidden window (may be null). `dpi` 0 takes the monitor's.
    explicit Win32MainWindow(HWND owner = nullptr, int dpi = 0);
    ~Win32MainWindow();
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    HWND handle() const { return window_; }
    // The window behind one of the form's controls, or one named in the layout.
    HWND control(Control control) const;
    HWND controlNamed(const std::string& name) const;
    HWND memo() const { return memo_; }
    int dpi() const { return dpi_; }

    // Handlers are asked in the order added, before the window's own handling.
    void addMessageHandler(WindowMessageHandler handler);
    // A click on a button or a change in a box: the layout entry and the notification code.
    void setCommandHandler(std::function<void(const ControlPlace&, WORD code)> handler);

    // Whether the system's screen readers are told each digit box's own name.
    bool digitBoxesNamed() const { return digitBoxesNamed_; }

    // Shown at the centre of the monitor's work area when it was hidden, and brought forward.
    void showCentred();
    void hide();
    bool visible() const;

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK GroupProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK FocusWatchProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    // The focus ring: two pixels wide, one clear of the focused control, in the text colour on
    // the window's ground.
    RECT ringAround(HWND control) const;
    void paintFocusRing(HDC dc) const;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void applyDpi(int dpi);
    HFONT fontFor(FontSize size) const;
    // Reads the high-contrast setting again and redraws when it changed.
    void followContrast();

    HWND window_ = nullptr;
    HWND memo_ = nullptr;
    int dpi_ = 96;
    WindowColours colours_ = windowColours(highContrastOn());
    std::vector<HWND> byLayout_;  // in layout order
    std::map<Control, HWND> controls_;
    HFONT smallFont_ = nullptr;
    HFONT largeFont_ = nullptr;
    std::vector<HFONT> narrowedFonts_;  // for captions that would not fit
    std::vector<WindowMessageHandler> handlers_;
    std::unique_ptr<AccessibleNames> names_;
    bool digitBoxesNamed_ = false;
    std::function<void(const ControlPlace&, WORD)> onCommand_;
};

}  // namespace sorvane

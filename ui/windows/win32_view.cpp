// SPDX-License-Identifier: MIT
#include "ui/windows/win32_view.h"

#include <utility>

#include "base/windows/wide_text.h"
#include "ui/control_actions.h"
#include "ui/window_layout.h"
#include "ui/windows/tool_tip_text.h"

namespace sorvane {

namespace {

std::wstring windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

bool isDigitBox(Control control) {
    const ControlPlace* place = placeOf(control);
    return place && place->kind == ControlKind::DigitBox;
}

// The edit control breaks lines at CR LF only.
std::wstring withWindowsLineBreaks(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + 2);
    for (const wchar_t c : text) {
        if (c == L'\n') {
            out += L"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

Win32View::Win32View(HWND owner, int dpi, ShellNotify shell)
    : window_(std::make_unique<Win32MainWindow>(owner, dpi)) {
    tray_ = std::make_unique<Win32TrayIcon>(window_->handle(), kTrayCallbackMessage, window_->dpi(),
                                            std::move(shell));
    tray_->setOnClick([this] {
        if (events_) {
            events_->TrayIcon1Click();
        }
    });
    tray_->setOnSetting([this] {
        if (events_) {
            events_->Setting1Click();
        }
    });
    tray_->setOnExit([this] {
        if (events_) {
            events_->exit1Click();
        }
    });
    window_->addMessageHandler([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message == WM_CLOSE) {
            if (events_) {
                events_->WMClose();
            }
            result = 0;  // the window itself never goes on a close
            return true;
        }
        return tray_ && tray_->handleMessage(message, wParam, lParam, result);
    });
    window_->setCommandHandler(
        [this](const ControlPlace& place, WORD code) { onCommand(place, code); });
}

Win32View::~Win32View() {
    tray_.reset();  // before its window
}

void Win32View::onCommand(const ControlPlace& place, WORD code) {
    if (!place.control || !events_) {
        return;
    }
    // CBN_SELCHANGE comes for the user's choice only; CB_SETCURSEL from code does not send it.
    if ((place.kind == ControlKind::DigitBox && code == CBN_SELCHANGE) ||
        (place.kind == ControlKind::Button && code == BN_CLICKED)) {
        forwardUserAction(*events_, *place.control);
    }
}

std::string Win32View::text(Control control) const {
    HWND window = window_->control(control);
    if (!window) {
        return {};
    }
    if (isDigitBox(control)) {
        const LRESULT index = SendMessageW(window, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) {
            return {};
        }
        const LRESULT length = SendMessageW(window, CB_GETLBTEXTLEN, index, 0);
        std::wstring item(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(window, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        return narrowFromWide(item);
    }
    return narrowFromWide(windowText(window));
}

void Win32View::setText(Control control, const std::string& text) {
    HWND window = window_->control(control);
    if (!window) {
        return;
    }
    const std::wstring wide = wideFromNarrow(text);
    if (isDigitBox(control)) {
        // A drop-down list can only show one of its items: pick the one with this text.
        const LRESULT index = SendMessageW(window, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(wide.c_str()));
        SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        return;
    }
    SetWindowTextW(window, wide.c_str());
}

int Win32View::itemIndex(Control control) const {
    if (!isDigitBox(control)) {
        return -1;
    }
    const LRESULT index = SendMessageW(window_->control(control), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

void Win32View::setItemIndex(Control control, int index) {
    if (!isDigitBox(control)) {
        return;
    }
    HWND box = window_->control(control);
    // An index outside the items clears the selection.
    if (index < 0 || index >= SendMessageW(box, CB_GETCOUNT, 0, 0)) {
        index = -1;
    }
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool Win32View::enabled(Control control) const {
    HWND window = window_->control(control);
    return window && IsWindowEnabled(window);
}

void Win32View::setEnabled(Control control, bool enabled) {
    if (HWND window = window_->control(control)) {
        EnableWindow(window, enabled ? TRUE : FALSE);
    }
}

void Win32View::showMainWindow() {
    window_->showCentred();
}

void Win32View::hideMainWindow() {
    window_->hide();
}

void Win32View::clearLog() {
    log_.clear();
    SetWindowTextW(window_->memo(), L"");
}

void Win32View::appendLog(const std::string& entry) {
    log_.push_back(entry);
    // One line per entry; a line feed inside an entry (a kept one at its end included) starts
    // a further line. Added at the end only, so a long log is not copied for each entry.
    std::wstring line = withWindowsLineBreaks(wideFromNarrow(entry));
    if (log_.size() > 1) {
        line.insert(0, L"\r\n");
    }
    HWND memo = window_->memo();
    const int end = GetWindowTextLengthW(memo);
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

void Win32View::setTrayImage(TrayImage image) {
    tray_->setImage(image);
}

void Win32View::setTrayToolTip(const std::string& text) {
    tray_->setToolTip(windowsToolTip(text));
}

void Win32View::quitApplication() {
    quitRequested_ = true;
    // Ends the message loop once the handler that asked for it has returned.
    PostQuitMessage(0);
}

}  // namespace sorvane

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
        if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == BN_CLICKED &&
            (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            onDialogKey(LOWORD(wParam));
            result = 0;
            return true;
        }
        if (message == kDigitListClosedMessage) {
            if (const ControlPlace* place = placeOf(static_cast<Control>(wParam))) {
                settle(*place->control);
            }
            result = 0;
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
    if (place.kind == ControlKind::Button && code == BN_CLICKED) {
        forwardUserAction(*events_, *place.control);
    } else if (place.kind == ControlKind::DigitBox) {
        // A step (CBN_SELCHANGE) only changes what the box shows. The list tells that it
        // closed before the box takes the item picked in it, so the digit is looked at once
        // this notification is over.
        if (code == CBN_CLOSEUP) {
            PostMessageW(window_->handle(), kDigitListClosedMessage,
                         static_cast<WPARAM>(*place.control), 0);
        } else if (code == CBN_KILLFOCUS) {
            settle(*place.control);
        }
    }
}

void Win32View::onDialogKey(WORD id) {
    if (id == IDCANCEL) {
        // Escape does what the window's Exit button does, which takes the focus from a box
        // first when it is clicked.
        settleAll();
        if (events_) {
            forwardUserAction(*events_, Control::SettingExit);
        }
        return;
    }
    // Return or Enter: the focused button is pressed, as with Space; on a digit box, the digit
    // it shows is taken.
    HWND focus = GetFocus();
    for (const ControlPlace& place : mainWindowLayout()) {
        if (!place.control || window_->control(*place.control) != focus || !inTabOrder(place)) {
            continue;
        }
        if (place.kind == ControlKind::DigitBox) {
            settle(*place.control);
        } else if (events_ && IsWindowEnabled(focus)) {
            forwardUserAction(*events_, *place.control);
        }
        return;
    }
}

void Win32View::settle(Control box) {
    const int shown = itemIndex(box);
    const auto taken = takenDigits_.find(box);
    if (taken != takenDigits_.end() ? taken->second == shown : shown == -1) {
        return;
    }
    takenDigits_[box] = shown;
    if (events_) {
        forwardUserAction(*events_, box);
    }
}

void Win32View::settleAll() {
    for (const ControlPlace& place : mainWindowLayout()) {
        if (place.control && place.kind == ControlKind::DigitBox && inTabOrder(place)) {
            settle(*place.control);
        }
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
        takenDigits_[control] = itemIndex(control);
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
    takenDigits_[control] = itemIndex(control);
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
    // A digit stepped to and not yet taken is taken now: the window may go before the focus
    // has left its box (Escape).
    settleAll();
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
    if (log_.size() > kMaxLogEntries) {
        // The oldest entry goes, with the line break that followed it.
        const std::wstring oldest = withWindowsLineBreaks(wideFromNarrow(log_.front())) + L"\r\n";
        log_.pop_front();
        SendMessageW(memo, EM_SETSEL, 0, static_cast<LPARAM>(oldest.size()));
        SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    }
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

// SPDX-License-Identifier: MIT
// The window with the keyboard alone, through the dialog manager as the program's message loop
// uses it, and as Windows' screen readers are told about it: a digit is taken when the user
// settles on it, Return presses the focused button, Escape is Exit, the focus ring stands out,
// and each digit box has its own name.
#include <gtest/gtest.h>
#include <oleacc.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/win32_message_pump.h"
#include "tests/ui/recorded_events.h"
#include "ui/windows/win32_view.h"

namespace sorvane {
namespace {

class Keyboard : public ::testing::Test {
protected:
    Keyboard() {
        view.attachEvents(events);
        view.setItemIndex(Control::KVMHotKeyBox, 1);
        view.setItemIndex(Control::PC1HotKeyBox, 2);
        view.setItemIndex(Control::PC2HotKeyBox, 3);
        view.showMainWindow();
    }

    HWND control(Control c) { return view.window().control(c); }

    // A key pressed on the focused control, handed out as the program's message loop does.
    void press(UINT key, bool extended = false) {
        // The repeat count 1; a release also has its previous-state and transition bits.
        const DWORD flags = 1u | (extended ? 1u << 24 : 0u);
        for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            const DWORD bits = flags | (message == WM_KEYUP ? 0xC0000000u : 0u);
            MSG m{GetFocus(), message, key, static_cast<LPARAM>(static_cast<LONG>(bits)), 0, {}};
            if (!IsDialogMessageW(view.window().handle(), &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
        test::pumpMessagesFor(20);
    }

    Win32View view{nullptr, 0, [](DWORD, NOTIFYICONDATAW*) { return TRUE; }};
    test::RecordedEvents events;
};

TEST_F(Keyboard, StepsAreTakenOnceWhenTheUserSettles) {
    const struct {
        const char* how;
        UINT key;
    } cases[] = {{"Tab away", VK_TAB}, {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        events.calls.clear();
        events.picks.clear();
        view.setItemIndex(Control::KVMHotKeyBox, 1);
        SetFocus(control(Control::KVMHotKeyBox));
        for (int i = 0; i < 3; ++i) {
            press(VK_DOWN);
        }
        EXPECT_EQ(view.itemIndex(Control::KVMHotKeyBox), 4) << "the box shows the step";
        EXPECT_TRUE(events.picks.empty()) << "no step is taken on the way";
        press(c.key);
        EXPECT_EQ(events.picks, std::vector<Control>{Control::KVMHotKeyBox});
        EXPECT_EQ(events.count("SettingExitClick"), c.key == VK_ESCAPE ? 1 : 0);
    }

    // Down and Up again: back at the digit taken, nothing to take.
    events.picks.clear();
    SetFocus(control(Control::KVMHotKeyBox));
    press(VK_DOWN);
    press(VK_UP);
    press(VK_TAB);
    EXPECT_TRUE(events.picks.empty());
}

TEST_F(Keyboard, APickInTheOpenedListIsTakenOnceItCloses) {
    HWND box = control(Control::PC2HotKeyBox);
    SetFocus(box);
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(box, &info));
    RECT item{};
    SendMessageW(info.hwndList, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(info.hwndList, WM_LBUTTONUP, 0, at);
    test::pumpMessagesFor(50);
    EXPECT_EQ(view.itemIndex(Control::PC2HotKeyBox), 5);
    EXPECT_EQ(events.picks, std::vector<Control>{Control::PC2HotKeyBox});
}

TEST_F(Keyboard, ReturnAndEnterPressTheFocusedButtonAndEscapeIsExit) {
    const struct {
        Control button;
        const char* click;
    } buttons[] = {{Control::Button_KVM, "Button_KVMClick"},
                   {Control::Button_OTP, "Button_OTPClick"},
                   {Control::Button_All, "Button_AllClick"},
                   {Control::SettingExit, "SettingExitClick"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.click);
        events.calls.clear();
        SetFocus(control(b.button));
        press(VK_RETURN);
        press(VK_RETURN, true);  // the keypad's Enter
        EXPECT_EQ(events.calls, (std::vector<std::string>{b.click, b.click}));
    }
    events.calls.clear();
    SetFocus(control(Control::Button_OTP));
    press(VK_ESCAPE);
    EXPECT_EQ(events.calls, std::vector<std::string>{"SettingExitClick"});
}

double luminance(COLORREF colour) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(colour)) + 0.7152 * channel(GetGValue(colour)) +
           0.0722 * channel(GetBValue(colour));
}

double contrast(COLORREF a, COLORREF b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of the window as the screen shows them, by window coordinates.
std::vector<COLORREF> screenshot(HWND window, const RECT& area) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::pumpMessagesFor(50);
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(window);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            pixels.push_back(GetPixel(dc, x, y));
        }
    }
    ReleaseDC(window, dc);
    return pixels;
}

TEST_F(Keyboard, TheFocusRingStandsOutThreeToOneFromTheMomentTheWindowOpens) {
    HWND window = view.window().handle();
    HWND exit = control(Control::SettingExit);
    ASSERT_EQ(GetFocus(), exit);
    RECT around{};
    GetWindowRect(exit, &around);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&around), 2);
    InflateRect(&around, 6, 6);
    const std::vector<COLORREF> focused = screenshot(window, around);
    SetFocus(control(Control::Button_KVM));
    const std::vector<COLORREF> unfocused = screenshot(window, around);
    ASSERT_EQ(focused.size(), unfocused.size());
    // A line of pixels all round, a little outside the button, that changes by 3:1 or more.
    const int width = around.right - around.left;
    const int height = around.bottom - around.top;
    double weakestSide = 1e9;
    for (int side = 0; side < 4; ++side) {
        double best = 1;
        for (int d = 0; d < 6; ++d) {
            double weakest = 1e9;
            const int length = side < 2 ? width - 12 : height - 12;
            for (int i = 0; i < length; ++i) {
                const int x = side == 0 || side == 1 ? 6 + i : side == 2 ? d : width - 1 - d;
                const int y = side == 2 || side == 3 ? 6 + i : side == 0 ? d : height - 1 - d;
                const std::size_t at = static_cast<std::size_t>(y * width + x);
                weakest = std::min(weakest, contrast(focused[at], unfocused[at]));
            }
            best = std::max(best, weakest);
        }
        weakestSide = std::min(weakestSide, best);
    }
    EXPECT_GE(weakestSide, 3.0);
}

// What a screen reader reads of a control through the system's accessibility layer.
std::wstring accessibleText(HWND control, bool value) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible)))) {
        return L"<no accessible object>";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    std::wstring read = L"<none>";
    const HRESULT got =
        value ? accessible->get_accValue(self, &text) : accessible->get_accName(self, &text);
    if (SUCCEEDED(got) && text) {
        read = text;
        SysFreeString(text);
    }
    accessible->Release();
    return read;
}

TEST_F(Keyboard, EachControlIsNamedForWhatItDoesAndEachDigitBoxReadsItsDigit) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const struct {
        Control button;
        const wchar_t* name;
    } buttons[] = {{Control::SettingExit, L"Exit"},
                   {Control::Button_KVM, L"KVM Switch"},
                   {Control::Button_OTP, L"Audio Switch"},
                   {Control::Button_All, L"All Switch"}};
    for (const auto& b : buttons) {
        EXPECT_EQ(accessibleText(control(b.button), false), b.name);
    }
    const struct {
        Control box;
        const wchar_t* name;
        const wchar_t* digit;
    } boxes[] = {{Control::KVMHotKeyBox, L"KVM Switch hotkey digit", L"1"},
                 {Control::PC1HotKeyBox, L"Audio Switch hotkey digit", L"2"},
                 {Control::PC2HotKeyBox, L"All Switch hotkey digit", L"3"}};
    const bool named = view.window().digitBoxesNamed();
    for (const auto& b : boxes) {
        if (named) {
            EXPECT_EQ(accessibleText(control(b.box), false), b.name);
            EXPECT_EQ(accessibleText(control(b.box), true), b.digit);
        }
    }
    CoUninitialize();
    // Wine's annotation service takes no names (it answers E_NOTIMPL), and its accessibility
    // layer gives a drop-down list no value: only real Windows shows the boxes' names.
    if (!named) {
        GTEST_SKIP() << "the system's annotation service (IAccPropServices) takes no names";
    }
}

}  // namespace
}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The main window as built: where each control sits, what it shows, and the window's frame,
// at 96 dpi and scaled for 150 %.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/windows/main_window.h"
#include "ui/windows/win32_view.h"

namespace sorvane::win32 {
namespace {

struct Box {
    int left, top, width, height;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.left << "," << b.top << " " << b.width << "x" << b.height;
}

// Position in the parent's client area, and outer size.
Box placeOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::wstring textOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

LOGFONTW fontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}

TEST(MainWindowLayout, TheWindowIsAFixedSilverWindowWithoutBorderIconsHiddenAtStart) {
    MainWindow window;
    HWND w = window.handle();
    EXPECT_EQ(classOf(w), L"TUSBHIDForm");
    EXPECT_EQ(textOf(w), L"Sorvane");
    EXPECT_FALSE(IsWindowVisible(w));
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 255);
    EXPECT_EQ(client.bottom, 151);
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(GetClassLongPtrW(w, GCLP_HBRBACKGROUND) != 0, true);
    LOGBRUSH brush{};
    GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(w, GCLP_HBRBACKGROUND)), sizeof brush,
               &brush);
    EXPECT_EQ(brush.lbColor, RGB(192, 192, 192));
}

struct Expected {
    const char* name;
    const wchar_t* windowClass;
    Box place;
    const wchar_t* caption;  // null: not checked (the boxes)
    int fontHeight;
    bool visibleStyle;
};

TEST(MainWindowLayout, EveryControlSitsAtItsPlaceWithItsCaptionAndFont) {
    MainWindow window;
    const Expected table[] = {
        {"Button_KVM", L"Button", {3, 8, 91, 25}, L"KVM Switch", -11, true},
        {"Label12", L"Static", {100, 12, 71, 16}, L" ctrl + alt +", -13, true},
        {"KVMHotKeyBox", L"ComboBox", {177, 8, 73, 21}, nullptr, -11, true},
        {"Button_OTP", L"Button", {3, 39, 90, 25}, L"Audio Switch", -11, true},
        {"Label3", L"Static", {99, 43, 71, 16}, L" ctrl + alt +", -13, true},
        {"PC1HotKeyBox", L"ComboBox", {176, 40, 73, 21}, nullptr, -11, true},
        {"Button_All", L"Button", {3, 70, 90, 25}, L"All Switch", -11, true},
        {"Label5", L"Static", {99, 72, 71, 16}, L" ctrl + alt +", -13, true},
        {"PC2HotKeyBox", L"ComboBox", {176, 71, 73, 21}, nullptr, -11, true},
        {"SettingExit", L"Button", {176, 122, 73, 21}, L"Exit", -13, true},
        {"Button3", L"Button", {8, 199, 90, 25}, L"PC 3", -11, false},
        {"Button4", L"Button", {8, 230, 90, 25}, L"PC 4", -11, false},
        {"PC3HotKeyBox", L"ComboBox", {181, 198, 73, 21}, nullptr, -11, false},
        {"PC4HotKeyBox", L"ComboBox", {181, 229, 73, 21}, nullptr, -11, false},
        {"HIDEcho", L"Button", {182, 288, 75, 25}, L"Get Echo", -11, false},
        {"GroupBox1", L"Button", {296, 0, 357, 341}, L"SDK", -11, false},
        // Inside the group box.
        {"Label1", L"Static", {16, 20, 162, 13}, L"USB HID VID:0x2101 PID:0x0231", -11, true},
        {"HIDStart", L"Button", {279, 9, 75, 25}, L"Start", -11, true},
        {"Memo1", L"Edit", {4, 40, 349, 258}, L"", -11, true},
        {"Edit2", L"Edit", {4, 304, 49, 21}, L"03", -11, true},
        {"Edit3", L"Edit", {56, 304, 49, 21}, L"0", -11, true},
        {"Edit4", L"Edit", {108, 304, 49, 21}, L"0", -11, true},
        {"Edit5", L"Edit", {160, 304, 49, 21}, L"0", -11, true},
        {"Edit6", L"Edit", {212, 304, 49, 21}, L"0", -11, true},
        {"Label2", L"Static", {264, 312, 26, 13}, L"(Dec)", -11, true},
        {"HIDWrite", L"Button", {292, 304, 61, 25}, L"Write", -11, true},
    };
    std::wstring drawnFace;  // the face GDI gave the first caption
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        HWND control = window.controlNamed(e.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(classOf(control), e.windowClass);
        EXPECT_EQ(placeOf(control), e.place);
        if (e.caption) {
            EXPECT_EQ(textOf(control), e.caption);
        }
        const LOGFONTW font = fontOf(control);
        EXPECT_EQ(font.lfHeight, e.fontHeight);
        EXPECT_EQ(font.lfWeight, FW_BOLD);
        // A caption fits its control, in a narrower face where the face is wide.
        if (e.caption && e.windowClass != std::wstring(L"Edit") && *e.caption) {
            HDC dc = GetDC(control);
            HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
            SIZE extent{};
            GetTextExtentPoint32W(dc, e.caption, static_cast<int>(wcslen(e.caption)), &extent);
            // Drawn in outlines, in the face asked for (a narrowed one too).
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            EXPECT_TRUE(metrics.tmPitchAndFamily & TMPF_TRUETYPE) << "a bitmap face";
            wchar_t face[LF_FACESIZE] = {};
            GetTextFaceW(dc, LF_FACESIZE, face);
            if (drawnFace.empty()) {
                drawnFace = face;
            }
            EXPECT_EQ(std::wstring(face), drawnFace) << "a narrowed font went to another face";
            SelectObject(dc, old);
            ReleaseDC(control, dc);
            if (e.place.width >= 60) {
                EXPECT_LE(extent.cx, e.place.width) << "the caption is cut off";
            }
        }
        EXPECT_EQ((GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0, e.visibleStyle);
    }
    // The panel's controls live in the hidden group box.
    EXPECT_EQ(GetParent(window.controlNamed("Memo1")), window.controlNamed("GroupBox1"));
}

// Silver as the window was drawn; with high contrast on, the system's colours, which the
// user chose to be able to read the screen at all.
TEST(MainWindowColours, SilverUnlessHighContrastIsOn) {
    const WindowColours usual = windowColours(false);
    EXPECT_EQ(usual.ground, RGB(0xC0, 0xC0, 0xC0));
    const WindowColours contrast = windowColours(true);
    EXPECT_EQ(contrast.ground, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(contrast.text, GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(contrast.groundBrush, GetSysColorBrush(COLOR_BTNFACE));

    // A label asks the window for its colours, and gets those of the system's setting now.
    MainWindow window;
    HWND label = window.controlNamed("Label12");
    HDC dc = GetDC(label);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(window.handle(), WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(label)));
    EXPECT_EQ(brush, windowColours(highContrastOn()).groundBrush);
    EXPECT_EQ(GetBkColor(dc), windowColours(highContrastOn()).ground);
    ReleaseDC(label, dc);
}

TEST(MainWindowLayout, TheLogIsAMultiLineReadOnlyFieldOutOfTheTabOrder) {
    MainWindow window;
    const LONG_PTR style = GetWindowLongPtrW(window.memo(), GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_FALSE(style & WS_TABSTOP);
}

TEST(MainWindowLayout, DigitBoxesAreDropDownListsOfTheTenDigitsWithNoSelection) {
    MainWindow window;
    for (const char* name :
         {"KVMHotKeyBox", "PC1HotKeyBox", "PC2HotKeyBox", "PC3HotKeyBox", "PC4HotKeyBox"}) {
        SCOPED_TRACE(name);
        HWND box = window.controlNamed(name);
        EXPECT_EQ(GetWindowLongPtrW(box, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
        ASSERT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 10);
        for (int i = 0; i < 10; ++i) {
            wchar_t item[8] = {};
            SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            EXPECT_EQ(std::wstring(item), std::wstring(1, static_cast<wchar_t>(L'0' + i)));
        }
        EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), CB_ERR);
    }
}

TEST(MainWindowLayout, TabMovesThroughTheVisibleControlsInTheirOrder) {
    MainWindow window;
    const char* order[] = {"SettingExit", "PC1HotKeyBox", "PC2HotKeyBox", "Button_OTP",
                           "Button_All",  "Button_KVM",   "KVMHotKeyBox", "SettingExit"};
    ShowWindow(window.handle(), SW_SHOWNA);
    HWND at = window.controlNamed(order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        at = GetNextDlgTabItem(window.handle(), at, FALSE);
        EXPECT_EQ(at, window.controlNamed(order[i])) << "after " << order[i - 1];
    }
    ShowWindow(window.handle(), SW_HIDE);
}

TEST(MainWindowLayout, At150PercentEverythingIsScaled) {
    MainWindow window(nullptr, 144);
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, 383);  // 255 * 1.5, rounded
    EXPECT_EQ(client.bottom, 227);
    EXPECT_EQ(placeOf(window.controlNamed("Button_KVM")), (Box{5, 12, 137, 38}));
    EXPECT_EQ(placeOf(window.controlNamed("SettingExit")), (Box{264, 183, 110, 32}));
    EXPECT_EQ(placeOf(window.controlNamed("KVMHotKeyBox")).width, 110);
    EXPECT_EQ(fontOf(window.controlNamed("Button_KVM")).lfHeight, -17);
    EXPECT_EQ(fontOf(window.controlNamed("Label12")).lfHeight, -20);
}

TEST(MainWindowLayout, At200PercentEverythingIsTwiceAsLarge) {
    MainWindow window(nullptr, 192);
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, 510);
    EXPECT_EQ(client.bottom, 302);
    EXPECT_EQ(placeOf(window.controlNamed("Button_OTP")), (Box{6, 78, 180, 50}));
    EXPECT_EQ(fontOf(window.controlNamed("SettingExit")).lfHeight, -26);
}

}  // namespace
}  // namespace sorvane::win32

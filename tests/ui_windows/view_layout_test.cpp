// SPDX-License-Identifier: MIT
// The main window as built: where each control sits, what it shows, and the window's frame,
// at 96 dpi and scaled up to 200 %. SORVANE_TEST_FONTS names a folder of faces to add for the
// run (Wine's own faces: Tahoma is then the system's message font, wider than the window's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/windows/wide_text.h"
#include "ui/window_layout.h"
#include "ui/windows/main_window.h"
#include "ui/windows/win32_view.h"

namespace sorvane {
namespace {

// Adds the faces before the first window picks its face. The folder is a path of this
// machine (Wine's Z: drive).
class ExtraFaces : public testing::Environment {
public:
    void SetUp() override {
        const char* folder = std::getenv("SORVANE_TEST_FONTS");
        if (!folder || !*folder) {
            return;
        }
        std::wstring path = L"Z:" + wideFromNarrow(folder);
        for (wchar_t& c : path) {
            c = c == L'/' ? L'\\' : c;
        }
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((path + L"\\*.ttf").c_str(), &found);
        int added = 0;
        if (search != INVALID_HANDLE_VALUE) {
            do {
                added += AddFontResourceExW((path + L"\\" + found.cFileName).c_str(), FR_PRIVATE,
                                            nullptr) > 0;
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        if (added == 0) {
            GTEST_SKIP() << "no faces could be added from " << folder;
        }
        std::printf("added %d faces from %s\n", added, folder);
    }
};

const auto* const extraFaces = testing::AddGlobalTestEnvironment(new ExtraFaces);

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
    Win32MainWindow window;
    HWND w = window.handle();
    EXPECT_EQ(classOf(w), L"TUSBHIDForm");
    EXPECT_EQ(textOf(w), L"Sorvane");
    EXPECT_FALSE(IsWindowVisible(w));
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, kClientWidth);
    EXPECT_EQ(client.bottom, kClientHeight);
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(GetClassLongPtrW(w, GCLP_HBRBACKGROUND) != 0, true);
    LOGBRUSH brush{};
    GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(w, GCLP_HBRBACKGROUND)), sizeof brush,
               &brush);
    EXPECT_EQ(brush.lbColor, RGB(192, 192, 192));
}

const wchar_t* windowClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
        case ControlKind::Group:
            return L"Button";
        case ControlKind::Label:
            return L"Static";
        case ControlKind::DigitBox:
            return L"ComboBox";
        case ControlKind::Field:
        case ControlKind::Memo:
            return L"Edit";
    }
    return L"";
}

// The average letter width of a font as GDI makes it, or of its face unnarrowed.
int averageCharWidth(LOGFONTW font, bool unnarrowed) {
    if (unnarrowed) {
        font.lfWidth = 0;
    }
    HFONT made = CreateFontIndirectW(&font);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, made);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(made);
    return metrics.tmAveCharWidth;
}

// A caption fits its control, in a narrower face where the face is wide, drawn in outlines
// and in the face asked for (a narrowed one too). Only where even the narrowest font the
// window allows (70 % of the face's letter width) is too wide may it be cut off; such a face
// is named in the output.
void expectCaptionFits(const Win32MainWindow& window, const ControlPlace& e, int dpi,
                       std::wstring& drawnFace) {
    const std::wstring caption = wideFromNarrow(e.caption ? e.caption : "");
    if (caption.empty()) {
        return;
    }
    HWND control = window.controlNamed(e.name);
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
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
    const int room = MulDiv(e.width, dpi, 96);
    if (e.width < 60 || extent.cx <= room) {
        return;
    }
    const LOGFONTW font = fontOf(control);
    const int narrowest = std::max(1, averageCharWidth(font, true) * 70 / 100);
    const bool atNarrowest = font.lfWidth != 0 && font.lfWidth <= narrowest;
    EXPECT_TRUE(atNarrowest) << "the caption is cut off (" << extent.cx << " > " << room
                             << ") in a font of width " << font.lfWidth
                             << " that could be narrower (down to " << narrowest << ")";
    if (atNarrowest) {
        std::printf("at %d dpi, %ls at its narrowest still cuts \"%ls\" off (%ld > %d)\n", dpi,
                    face, caption.c_str(), static_cast<long>(extent.cx), room);
    }
}

TEST(MainWindowLayout, EveryControlSitsAtItsPlaceWithItsCaptionAndFont) {
    Win32MainWindow window;
    std::wstring drawnFace;  // the face GDI gave the first caption
    for (const ControlPlace& e : mainWindowLayout()) {
        SCOPED_TRACE(e.name);
        HWND control = window.controlNamed(e.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(classOf(control), windowClassOf(e.kind));
        EXPECT_EQ(placeOf(control), (Box{e.left, e.top, e.width, e.height}));
        EXPECT_EQ(GetParent(control),
                  e.inGroup ? window.controlNamed("GroupBox1") : window.handle());
        const std::wstring caption = wideFromNarrow(e.caption ? e.caption : "");
        if (e.caption) {
            EXPECT_EQ(textOf(control), caption);
        }
        const LOGFONTW font = fontOf(control);
        EXPECT_EQ(font.lfHeight, -fontPixels(e.font));
        EXPECT_EQ(font.lfWeight, FW_BOLD);
        if (e.kind == ControlKind::Button || e.kind == ControlKind::Label ||
            e.kind == ControlKind::Group) {
            expectCaptionFits(window, e, 96, drawnFace);
        }
        // The panel's controls are not hidden themselves, but their group is.
        EXPECT_EQ((GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0, !e.hidden);
    }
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
    Win32MainWindow window;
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
    Win32MainWindow window;
    const LONG_PTR style = GetWindowLongPtrW(window.memo(), GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_FALSE(style & WS_TABSTOP);
}

TEST(MainWindowLayout, DigitBoxesAreDropDownListsOfTheTenDigitsWithNoSelection) {
    Win32MainWindow window;
    for (const ControlPlace& place : mainWindowLayout()) {
        if (place.kind != ControlKind::DigitBox) {
            continue;
        }
        SCOPED_TRACE(place.name);
        HWND box = window.controlNamed(place.name);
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
    Win32MainWindow window;
    // The table's tab order, and round to the first again.
    std::vector<const char*> order;
    for (const ControlPlace& place : mainWindowLayout()) {
        if (inTabOrder(place)) {
            order.push_back(place.name);
        }
    }
    ASSERT_FALSE(order.empty());
    order.push_back(order.front());
    ShowWindow(window.handle(), SW_SHOWNA);
    HWND at = window.controlNamed(order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        at = GetNextDlgTabItem(window.handle(), at, FALSE);
        EXPECT_EQ(at, window.controlNamed(order[i])) << "after " << order[i - 1];
    }
    ShowWindow(window.handle(), SW_HIDE);
}

// From 125 % to 200 %: every length of the table and the fonts scaled, rounded to the nearest
// pixel (halves away from zero), and each caption fits. A closed drop-down list's height
// follows its font, not the table, so only its place and width are held to it.
TEST(MainWindowLayout, AtHigherDensitiesEverythingIsScaled) {
    for (const int dpi : {120, 144, 168, 192}) {
        SCOPED_TRACE(dpi);
        const auto at = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
        Win32MainWindow window(nullptr, dpi);
        std::wstring drawnFace;
        RECT client{};
        GetClientRect(window.handle(), &client);
        EXPECT_EQ(client.right, at(kClientWidth));
        EXPECT_EQ(client.bottom, at(kClientHeight));
        for (const ControlPlace& e : mainWindowLayout()) {
            SCOPED_TRACE(e.name);
            HWND control = window.controlNamed(e.name);
            const Box scaled{at(e.left), at(e.top), at(e.width), at(e.height)};
            Box actual = placeOf(control);
            if (e.kind == ControlKind::DigitBox) {
                actual.height = scaled.height;
            }
            EXPECT_EQ(actual, scaled);
            // Narrowed captions keep their height.
            EXPECT_EQ(fontOf(control).lfHeight, -at(fontPixels(e.font)));
            if (e.kind == ControlKind::Button || e.kind == ControlKind::Label ||
                e.kind == ControlKind::Group) {
                expectCaptionFits(window, e, dpi, drawnFace);
            }
        }
    }
}

}  // namespace
}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "ui/windows/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/windows/wide_text.h"
#include "ui/windows/accessible_names.h"
#include "ui/windows/dpi_scale.h"

namespace sorvane {

namespace {

// The window's colour, and the background of the labels on it.
constexpr COLORREF kSilver = RGB(0xC0, 0xC0, 0xC0);

// Fixed single border with a title bar and no border icons: no system menu, so no close,
// minimise or maximise boxes. The window is put away with its own Exit button.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// A closed drop-down list is as high as its selection field plus its frame; the height given
// at creation also holds the opened list.
constexpr int kComboFrame = 6;
constexpr int kComboListHeight = 160;

// Each control's WM_COMMAND identifier is this plus its place in the layout. They start above
// the dialog manager's IDOK and IDCANCEL, so that Enter and Escape in the window never read as
// a click on a control.
constexpr int kFirstCommandId = 100;

// The focus ring, in pixels at 96 dpi: its width, and the room between it and the control.
constexpr int kRingWidth = 2;
constexpr int kRingGap = 1;

HBRUSH silverBrush() {
    static const HBRUSH brush = CreateSolidBrush(kSilver);
    return brush;
}

}  // namespace

WindowColours windowColours(bool highContrast) {
    if (highContrast) {
        return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT),
                GetSysColorBrush(COLOR_BTNFACE)};
    }
    return {kSilver, GetSysColor(COLOR_BTNTEXT), silverBrush()};
}

bool highContrastOn() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

namespace {

HINSTANCE thisModule() {
    return GetModuleHandleW(nullptr);
}

int CALLBACK noteTrueTypeFace(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM found) {
    if ((type & TRUETYPE_FONTTYPE) != 0) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
    }
    return 1;
}

// The window was drawn for a face of which Windows 10 and 11 have only a bitmap version,
// with no ClearType, no sizes for large scales and a made-up bold; its TrueType twin has the
// same metrics. Where the system lacks the twin, the face of the system's message boxes.
std::wstring windowFace() {
    static const std::wstring face = [] {
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        wcscpy(wanted.lfFaceName, L"Microsoft Sans Serif");
        bool found = false;
        HDC screen = GetDC(nullptr);
        EnumFontFamiliesExW(screen, &wanted, noteTrueTypeFace, reinterpret_cast<LPARAM>(&found), 0);
        ReleaseDC(nullptr, screen);
        if (found) {
            return std::wstring(wanted.lfFaceName);
        }
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            return std::wstring(metrics.lfMessageFont.lfFaceName);
        }
        return std::wstring(L"Tahoma");
    }();
    return face;
}

HFONT boldFont(int height, int dpi, int averageWidth = 0) {
    LOGFONTW font{};
    font.lfHeight = -scaled(height, dpi);
    font.lfWidth = averageWidth;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    // Outlines only: a narrowed width must scale this face, not send GDI to another one.
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    font.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(font.lfFaceName, windowFace().c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

// The controls have fixed sizes, made for a narrow face. Where the face in use is wider, a
// caption that would be cut off is drawn a little narrower instead, never smaller: a font of
// the same height with narrower letters, or null when the caption fits. Narrowing a face
// does not scale its captions in proportion (rounding, hinting, fixed-width spaces), so each
// try is measured, and a caption that does not fit steps down again; at the narrowest it
// may still be cut off, which is better than letters too thin to read.
constexpr int kNarrowestPercent = 70;
constexpr int kButtonPadding = 8;

struct CaptionMeasure {
    int width = 0;
    int averageCharWidth = 0;
};

CaptionMeasure measure(HFONT font, const wchar_t* caption) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE extent{};
    GetTextExtentPoint32W(screen, caption, static_cast<int>(wcslen(caption)), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return {static_cast<int>(extent.cx), static_cast<int>(metrics.tmAveCharWidth)};
}

HFONT narrowedToFit(HFONT font, const wchar_t* caption, int room, int height, int dpi) {
    if (!caption || !*caption || room <= 0) {
        return nullptr;
    }
    const CaptionMeasure full = measure(font, caption);
    if (full.width <= room || full.averageCharWidth <= 0) {
        return nullptr;
    }
    // The first guess is the share that would fit if the width scaled in proportion; then
    // one unit of the average letter width less at a time, down to the narrowest.
    const int narrowest = std::max(1, full.averageCharWidth * kNarrowestPercent / 100);
    for (int width = std::max(narrowest, full.averageCharWidth * room / full.width);; --width) {
        HFONT narrowed = boldFont(height, dpi, width);
        if (!narrowed || width <= narrowest || measure(narrowed, caption).width <= room) {
            return narrowed;
        }
        DeleteObject(narrowed);
    }
}

// The fonts of one density go together: made in applyDpi, deleted once no control uses them.
void deleteFonts(HFONT smallFont, HFONT largeFont, const std::vector<HFONT>& narrowed) {
    for (HFONT font : narrowed) {
        DeleteObject(font);
    }
    for (HFONT font : {smallFont, largeFont}) {
        if (font) {
            DeleteObject(font);
        }
    }
}

struct ClassSpec {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

ClassSpec classFor(const ControlPlace& place) {
    switch (place.kind) {
        case ControlKind::Button:
            return {WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0};
        case ControlKind::Label:
            return {WC_STATICW, SS_LEFT | SS_NOPREFIX, 0};
        case ControlKind::DigitBox:
            return {WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
        case ControlKind::Field:
            return {WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::Memo:
            // Not a tab stop; both scroll bars; the log only grows at its end.
            return {WC_EDITW,
                    ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL |
                        WS_HSCROLL,
                    WS_EX_CLIENTEDGE};
        case ControlKind::Group:
            return {WC_BUTTONW, BS_GROUPBOX, 0};
    }
    return {WC_STATICW, 0, 0};
}

}  // namespace

Win32MainWindow::Win32MainWindow(HWND owner, int dpi) {
    static const ATOM windowClass = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Win32MainWindow::WindowProc;
        wc.hInstance = thisModule();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        wc.hbrBackground = silverBrush();
        wc.lpszClassName = kMainWindowClass;
        wc.hIcon = LoadIconW(thisModule(), MAKEINTRESOURCEW(1));
        return RegisterClassExW(&wc);
    }();
    (void)windowClass;

    // Made at the final size for 96 dpi first; applyDpi then sizes it for its monitor.
    window_ = CreateWindowExW(kWindowExStyle, kMainWindowClass, kMainWindowCaption, kWindowStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth, kClientHeight, owner,
                              nullptr, thisModule(), this);
    if (!window_) {
        throw std::runtime_error("the main window cannot be created");
    }
    createControls();
    applyDpi(dpi > 0 ? dpi : dpiForWindow(window_));
}

Win32MainWindow::~Win32MainWindow() {
    if (names_) {
        names_->clear();
    }
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    deleteFonts(smallFont_, largeFont_, narrowedFonts_);
}

void Win32MainWindow::createControls() {
    names_ = std::make_unique<AccessibleNames>();
    digitBoxesNamed_ = true;
    HWND group = nullptr;
    int commandId = kFirstCommandId;
    for (const ControlPlace& place : mainWindowLayout()) {
        const ClassSpec spec = classFor(place);
        HWND parent = place.inGroup ? group : window_;
        const DWORD visible = place.hidden ? 0 : WS_VISIBLE;
        const std::wstring caption = wideFromNarrow(place.caption ? place.caption : "");
        HWND child = CreateWindowExW(
            spec.exStyle, spec.className, caption.c_str(), WS_CHILD | visible | spec.style,
            place.left, place.top, place.width, place.height, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(commandId++)), thisModule(), nullptr);
        if (!child) {
            throw std::runtime_error("a control of the main window cannot be created");
        }
        byLayout_.push_back(child);
        if (place.control) {
            controls_[*place.control] = child;
            if (const char* name = accessibleDescription(*place.control)) {
                digitBoxesNamed_ =
                    names_->name(child, wideFromNarrow(name).c_str()) && digitBoxesNamed_;
            }
        }
        if (inTabOrder(place)) {
            SetWindowSubclass(child, &Win32MainWindow::FocusWatchProc, 1,
                              reinterpret_cast<DWORD_PTR>(this));
        }
        switch (place.kind) {
            case ControlKind::DigitBox:
                for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
                    const wchar_t item[] = {digit, L'\0'};
                    SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
                }
                // No selection until the form picks the digit from the settings.
                SendMessageW(child, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                break;
            case ControlKind::Memo:
                memo_ = child;
                // The control's own limit of characters would cut the log short; the view keeps
                // its newest entries instead.
                SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
                break;
            case ControlKind::Group:
                // Its controls tell the group, not the window, about clicks and colours: the
                // group passes those on.
                group = child;
                SetWindowLongPtrW(
                    group, GWLP_USERDATA,
                    SetWindowLongPtrW(group, GWLP_WNDPROC,
                                      reinterpret_cast<LONG_PTR>(&Win32MainWindow::GroupProc)));
                break;
            default:
                break;
        }
    }
}

HFONT Win32MainWindow::fontFor(FontSize size) const {
    return size == FontSize::Large ? largeFont_ : smallFont_;
}

void Win32MainWindow::applyDpi(int dpi) {
    dpi_ = dpi;
    HFONT oldSmall = smallFont_;
    HFONT oldLarge = largeFont_;
    std::vector<HFONT> oldNarrowed = std::move(narrowedFonts_);
    narrowedFonts_.clear();
    smallFont_ = boldFont(fontPixels(FontSize::Small), dpi);
    largeFont_ = boldFont(fontPixels(FontSize::Large), dpi);

    const auto layout = mainWindowLayout();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const ControlPlace& place = layout[i];
        HWND child = byLayout_[i];
        HFONT font = fontFor(place.font);
        if (place.kind == ControlKind::Button || place.kind == ControlKind::Label) {
            const int padding = place.kind == ControlKind::Button ? kButtonPadding : 0;
            const std::wstring caption = wideFromNarrow(place.caption ? place.caption : "");
            if (HFONT narrowed =
                    narrowedToFit(font, caption.c_str(), scaled(place.width - padding, dpi),
                                  fontPixels(place.font), dpi)) {
                narrowedFonts_.push_back(narrowed);
                font = narrowed;
            }
        }
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        int height = scaled(place.height, dpi);
        if (place.kind == ControlKind::DigitBox) {
            SendMessageW(child, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                         height - scaled(kComboFrame, dpi));
            height += scaled(kComboListHeight, dpi);
        }
        SetWindowPos(child, nullptr, scaled(place.left, dpi), scaled(place.top, dpi),
                     scaled(place.width, dpi), height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(window_, nullptr, TRUE);

    const RECT frame =
        windowRectForClient({0, 0, scaled(kClientWidth, dpi), scaled(kClientHeight, dpi)},
                            kWindowStyle, kWindowExStyle, dpi);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The frame's own metrics may follow another density than the one asked for (a window
    // that the system scales itself, or no per-monitor support): make up the difference.
    RECT client{};
    GetClientRect(window_, &client);
    const int missingWidth = scaled(kClientWidth, dpi) - client.right;
    const int missingHeight = scaled(kClientHeight, dpi) - client.bottom;
    if (missingWidth != 0 || missingHeight != 0) {
        width += missingWidth;
        height += missingHeight;
        SetWindowPos(window_, nullptr, 0, 0, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    deleteFonts(oldSmall, oldLarge, oldNarrowed);
}

HWND Win32MainWindow::control(Control which) const {
    const auto found = controls_.find(which);
    return found == controls_.end() ? nullptr : found->second;
}

HWND Win32MainWindow::controlNamed(const std::string& name) const {
    const auto layout = mainWindowLayout();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (name == layout[i].name) {
            return byLayout_[i];
        }
    }
    return nullptr;
}

void Win32MainWindow::addMessageHandler(WindowMessageHandler handler) {
    handlers_.push_back(std::move(handler));
}

void Win32MainWindow::setCommandHandler(std::function<void(const ControlPlace&, WORD)> handler) {
    onCommand_ = std::move(handler);
}

void Win32MainWindow::showCentred() {
    if (!IsWindowVisible(window_)) {
        RECT frame{};
        GetWindowRect(window_, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            const RECT& work = monitor.rcWork;
            const int width = frame.right - frame.left;
            const int height = frame.bottom - frame.top;
            SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                         work.top + (work.bottom - work.top - height) / 2, 0, 0,
                         SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    ShowWindow(window_, SW_SHOW);
    BringWindowToTop(window_);
    SetForegroundWindow(window_);
    // The keyboard starts at the first control of the focus order, as in a dialog.
    HWND focus = GetFocus();
    if (!focus || !IsChild(window_, focus)) {
        if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) {
            SetFocus(first);
        }
    }
    // The controls' own focus marks show from the start, not only after a key was pressed.
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void Win32MainWindow::hide() {
    ShowWindow(window_, SW_HIDE);
}

bool Win32MainWindow::visible() const {
    return IsWindowVisible(window_) != FALSE;
}

LRESULT CALLBACK Win32MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32MainWindow*>(create->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK Win32MainWindow::GroupProc(HWND group, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(group, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            return SendMessageW(GetParent(group), message, wParam, lParam);
        default:
            return CallWindowProcW(original, group, message, wParam, lParam);
    }
}

LRESULT CALLBACK Win32MainWindow::FocusWatchProc(HWND control, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        auto* window = reinterpret_cast<Win32MainWindow*>(self);
        const RECT ring = window->ringAround(control);
        InvalidateRect(window->window_, &ring, TRUE);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, &Win32MainWindow::FocusWatchProc, 1);
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

RECT Win32MainWindow::ringAround(HWND control) const {
    RECT around{};
    GetWindowRect(control, &around);
    // A closed drop-down list's window is its field; the opened list is a window of its own.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&around), 2);
    const int outset = scaled(kRingGap + kRingWidth, dpi_);
    InflateRect(&around, outset, outset);
    return around;
}

void Win32MainWindow::paintFocusRing(HDC dc) const {
    HWND focus = GetFocus();
    if (!focus || GetParent(focus) != window_ || !IsWindowVisible(focus)) {
        return;
    }
    const RECT r = ringAround(focus);
    const int width = scaled(kRingWidth, dpi_);
    // The text colour on the window's ground: black on silver, and the theme's own pair under
    // high contrast.
    HBRUSH ring = GetSysColorBrush(COLOR_BTNTEXT);
    const RECT bands[] = {{r.left, r.top, r.right, r.top + width},
                          {r.left, r.bottom - width, r.right, r.bottom},
                          {r.left, r.top, r.left + width, r.bottom},
                          {r.right - width, r.top, r.right, r.bottom}};
    for (const RECT& band : bands) {
        FillRect(dc, &band, ring);
    }
}

void Win32MainWindow::followContrast() {
    const bool highContrast = highContrastOn();
    const WindowColours colours = windowColours(highContrast);
    if (colours.ground == colours_.ground && colours.text == colours_.text &&
        colours.groundBrush == colours_.groundBrush) {
        return;
    }
    colours_ = colours;
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT Win32MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const WindowMessageHandler& handler : handlers_) {
        LRESULT result = 0;
        if (handler(message, wParam, lParam, result)) {
            return result;
        }
    }
    switch (message) {
        case WM_COMMAND: {
            const auto layout = mainWindowLayout();
            const int index = LOWORD(wParam) - kFirstCommandId;
            if (index >= 0 && static_cast<std::size_t>(index) < layout.size() && onCommand_) {
                onCommand_(layout[static_cast<std::size_t>(index)], HIWORD(wParam));
                return 0;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // The labels, the group and the buttons' corners on the window's ground; the log
            // (read-only, so it asks here too) keeps the system's colours.
            if (reinterpret_cast<HWND>(lParam) != memo_) {
                SetBkColor(reinterpret_cast<HDC>(wParam), colours_.ground);
                SetTextColor(reinterpret_cast<HDC>(wParam), colours_.text);
                return reinterpret_cast<LRESULT>(colours_.groundBrush);
            }
            break;
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, colours_.groundBrush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(window_, &paint);
            paintFocusRing(dc);
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
            followContrast();
            break;
        case WM_DPICHANGED: {
            applyDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
            return 0;
        }
        case WM_CLOSE:
            // A close that nobody took is refused: the window only goes with the program.
            return 0;
        case WM_DESTROY:
            // Only a real destruction ends the window; a posted WM_DESTROY is just a message.
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace sorvane

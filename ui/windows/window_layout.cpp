// SPDX-License-Identifier: MIT
#include "ui/windows/window_layout.h"

#include <array>

namespace sorvane::win32 {

namespace {

using K = ControlKind;
using F = FontSize;

// Identifiers start above the dialog manager's IDOK and IDCANCEL, so that Enter and Escape in
// the window never read as a click on a control.
constexpr std::array kLayout{
    // Visible, in keyboard focus order.
    ControlPlace{"SettingExit", Control::SettingExit, K::Button, 176, 122, 73, 21, L"Exit",
                 F::Large, false, false, 100},
    ControlPlace{"PC1HotKeyBox", Control::PC1HotKeyBox, K::DigitBox, 176, 40, 73, 21, nullptr,
                 F::Small, false, false, 101},
    ControlPlace{"PC2HotKeyBox", Control::PC2HotKeyBox, K::DigitBox, 176, 71, 73, 21, nullptr,
                 F::Small, false, false, 102},
    ControlPlace{"Button_OTP", Control::Button_OTP, K::Button, 3, 39, 90, 25, L"Audio Switch",
                 F::Small, false, false, 103},
    ControlPlace{"Button_All", Control::Button_All, K::Button, 3, 70, 90, 25, L"All Switch",
                 F::Small, false, false, 104},
    ControlPlace{"Button_KVM", Control::Button_KVM, K::Button, 3, 8, 91, 25, L"KVM Switch",
                 F::Small, false, false, 105},
    ControlPlace{"KVMHotKeyBox", Control::KVMHotKeyBox, K::DigitBox, 177, 8, 73, 21, nullptr,
                 F::Small, false, false, 106},
    ControlPlace{"Label12", std::nullopt, K::Label, 100, 12, 71, 16, L" ctrl + alt +", F::Large,
                 false, false, 107},
    ControlPlace{"Label3", std::nullopt, K::Label, 99, 43, 71, 16, L" ctrl + alt +", F::Large,
                 false, false, 108},
    ControlPlace{"Label5", std::nullopt, K::Label, 99, 72, 71, 16, L" ctrl + alt +", F::Large,
                 false, false, 109},
    // Hidden ones that keep their function.
    ControlPlace{"Button3", Control::Button3, K::Button, 8, 199, 90, 25, L"PC 3", F::Small, true,
                 false, 110},
    ControlPlace{"Button4", Control::Button4, K::Button, 8, 230, 90, 25, L"PC 4", F::Small, true,
                 false, 111},
    ControlPlace{"PC3HotKeyBox", Control::PC3HotKeyBox, K::DigitBox, 181, 198, 73, 21, nullptr,
                 F::Small, true, false, 112},
    ControlPlace{"PC4HotKeyBox", Control::PC4HotKeyBox, K::DigitBox, 181, 229, 73, 21, nullptr,
                 F::Small, true, false, 113},
    ControlPlace{"HIDEcho", Control::HIDEcho, K::Button, 182, 288, 75, 25, L"Get Echo", F::Small,
                 true, false, 114},
    // The diagnostic panel: the group box, hidden, and its controls inside it.
    ControlPlace{"GroupBox1", Control::GroupBox1, K::Group, 296, 0, 357, 341, L"SDK", F::Small,
                 true, false, 115},
    ControlPlace{"Label1", std::nullopt, K::Label, 16, 20, 162, 13,
                 L"USB HID VID:0x2101 PID:0x0231", F::Small, false, true, 116},
    ControlPlace{"HIDStart", Control::HIDStart, K::Button, 279, 9, 75, 25, L"Start", F::Small,
                 false, true, 117},
    ControlPlace{"Memo1", std::nullopt, K::Memo, 4, 40, 349, 258, L"", F::Small, false, true, 118},
    ControlPlace{"Edit2", Control::Edit2, K::Field, 4, 304, 49, 21, L"03", F::Small, false, true,
                 119},
    ControlPlace{"Edit3", Control::Edit3, K::Field, 56, 304, 49, 21, L"0", F::Small, false, true,
                 120},
    ControlPlace{"Edit4", Control::Edit4, K::Field, 108, 304, 49, 21, L"0", F::Small, false, true,
                 121},
    ControlPlace{"Edit5", Control::Edit5, K::Field, 160, 304, 49, 21, L"0", F::Small, false, true,
                 122},
    ControlPlace{"Edit6", Control::Edit6, K::Field, 212, 304, 49, 21, L"0", F::Small, false, true,
                 123},
    ControlPlace{"Label2", std::nullopt, K::Label, 264, 312, 26, 13, L"(Dec)", F::Small, false,
                 true, 124},
    ControlPlace{"HIDWrite", Control::HIDWrite, K::Button, 292, 304, 61, 25, L"Write", F::Small,
                 false, true, 125},
};

}  // namespace

// The span views a static table, so it stays valid for the whole run and nothing is copied.
// GroupBox1 stands before the entries with inGroup set, so a walk in table order meets the parent
// before its children. Their positions count from the group: HIDStart at left 279 in a group at
// 296 lies 575 from the window's left edge, beyond the client width of 255. Those children are not
// marked hidden themselves; the hidden group keeps them out of sight. Digit boxes carry a null
// caption, which a reader must allow for. Command identifiers run from 100 to 125 in table order,
// without repeats.
std::span<const ControlPlace> mainWindowLayout() {
    return kLayout;
}

}  // namespace sorvane::win32

// SPDX-License-Identifier: MIT
#include "ui/window_layout.h"

#include <array>

namespace sorvane {

namespace {

using K = ControlKind;
using F = FontSize;

// Array order carries more than focus order. createControls gives each entry the command
// identifier 100 plus its index, so SettingExit answers to 100 and PC1HotKeyBox to 101, and
// WM_COMMAND turns the number back into an index here. GroupBox1 must stay ahead of each entry
// whose last flag is true, because the group's window is remembered when it is made and becomes
// the parent of those that follow. An entry placed before it would get a null parent, and its
// creation would fail.
constexpr std::array kLayout{
    // Visible, in keyboard focus order.
    ControlPlace{"SettingExit", Control::SettingExit, K::Button, 176, 122, 73, 21, "Exit", F::Large,
                 false, false},
    ControlPlace{"PC1HotKeyBox", Control::PC1HotKeyBox, K::DigitBox, 176, 40, 73, 21, nullptr,
                 F::Small, false, false},
    ControlPlace{"PC2HotKeyBox", Control::PC2HotKeyBox, K::DigitBox, 176, 71, 73, 21, nullptr,
                 F::Small, false, false},
    ControlPlace{"Button_OTP", Control::Button_OTP, K::Button, 3, 39, 90, 25, "Audio Switch",
                 F::Small, false, false},
    ControlPlace{"Button_All", Control::Button_All, K::Button, 3, 70, 90, 25, "All Switch",
                 F::Small, false, false},
    ControlPlace{"Button_KVM", Control::Button_KVM, K::Button, 3, 8, 91, 25, "KVM Switch", F::Small,
                 false, false},
    ControlPlace{"KVMHotKeyBox", Control::KVMHotKeyBox, K::DigitBox, 177, 8, 73, 21, nullptr,
                 F::Small, false, false},
    ControlPlace{"Label12", std::nullopt, K::Label, 100, 12, 71, 16, " ctrl + alt +", F::Large,
                 false, false},
    ControlPlace{"Label3", std::nullopt, K::Label, 99, 43, 71, 16, " ctrl + alt +", F::Large, false,
                 false},
    ControlPlace{"Label5", std::nullopt, K::Label, 99, 72, 71, 16, " ctrl + alt +", F::Large, false,
                 false},
    // Below and beside the client area, and hidden as well: they keep their function for the
    // form but the user never sees them.
    ControlPlace{"Button3", Control::Button3, K::Button, 8, 199, 90, 25, "PC 3", F::Small, true,
                 false},
    ControlPlace{"Button4", Control::Button4, K::Button, 8, 230, 90, 25, "PC 4", F::Small, true,
                 false},
    ControlPlace{"PC3HotKeyBox", Control::PC3HotKeyBox, K::DigitBox, 181, 198, 73, 21, nullptr,
                 F::Small, true, false},
    ControlPlace{"PC4HotKeyBox", Control::PC4HotKeyBox, K::DigitBox, 181, 229, 73, 21, nullptr,
                 F::Small, true, false},
    ControlPlace{"HIDEcho", Control::HIDEcho, K::Button, 182, 288, 75, 25, "Get Echo", F::Small,
                 true, false},
    // The diagnostic panel: the group box, hidden, and its controls inside it.
    ControlPlace{"GroupBox1", Control::GroupBox1, K::Group, 296, 0, 357, 341, "SDK", F::Small, true,
                 false},
    ControlPlace{"Label1", std::nullopt, K::Label, 16, 20, 162, 13, "USB HID VID:0x2101 PID:0x0231",
                 F::Small, false, true},
    ControlPlace{"HIDStart", Control::HIDStart, K::Button, 279, 9, 75, 25, "Start", F::Small, false,
                 true},
    ControlPlace{"Memo1", std::nullopt, K::Memo, 4, 40, 349, 258, "", F::Small, false, true},
    ControlPlace{"Edit2", Control::Edit2, K::Field, 4, 304, 49, 21, "03", F::Small, false, true},
    ControlPlace{"Edit3", Control::Edit3, K::Field, 56, 304, 49, 21, "0", F::Small, false, true},
    ControlPlace{"Edit4", Control::Edit4, K::Field, 108, 304, 49, 21, "0", F::Small, false, true},
    ControlPlace{"Edit5", Control::Edit5, K::Field, 160, 304, 49, 21, "0", F::Small, false, true},
    ControlPlace{"Edit6", Control::Edit6, K::Field, 212, 304, 49, 21, "0", F::Small, false, true},
    ControlPlace{"Label2", std::nullopt, K::Label, 264, 312, 26, 13, "(Dec)", F::Small, false,
                 true},
    ControlPlace{"HIDWrite", Control::HIDWrite, K::Button, 292, 304, 61, 25, "Write", F::Small,
                 false, true},
};

}  // namespace

// The result is unscaled; boldFont multiplies it by the density. At 144 dpi the large 13 becomes
// 20 and the small 11 becomes 17, both rounded up from a half.
int fontPixels(FontSize size) {
    return size == FontSize::Large ? 13 : 11;
}

// The span looks straight into the constant table, so it stays valid for the whole run and callers
// may match its indexes with their own lists of windows.
std::span<const ControlPlace> mainWindowLayout() {
    return kLayout;
}

bool inTabOrder(const ControlPlace& place) {
    const bool focusable = place.kind == ControlKind::Button || place.kind == ControlKind::DigitBox;
    // The hidden flag describes an entry alone and is not inherited from the group. HIDStart has
    // hidden set to false although its group box is hidden, so only the inGroup test keeps it out.
    return focusable && !place.hidden && !place.inGroup;
}

// The pointer refers to the static table itself: the caller doesn't own it and may keep it.
const ControlPlace* placeOf(Control control) {
    for (const ControlPlace& place : kLayout) {
        // Entries without a control, such as the labels and Memo1, hold an empty optional, which
        // never equals a Control value, so the search passes over them.
        if (place.control == control) {
            return &place;
        }
    }
    return nullptr;
}

const char* accessibleDescription(Control control) {
    switch (control) {
        case Control::KVMHotKeyBox:
            return "KVM Switch hotkey digit";
        case Control::PC1HotKeyBox:
            return "Audio Switch hotkey digit";
        case Control::PC2HotKeyBox:
            return "All Switch hotkey digit";
        default:
            return nullptr;
    }
}

}  // namespace sorvane

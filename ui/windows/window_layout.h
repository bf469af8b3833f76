// SPDX-License-Identifier: MIT
// Where every control of the main window sits, what it shows and which font it uses, in
// pixels at 96 dpi. The order of the table is the order of creation, and so the keyboard
// focus order of the visible controls.
#pragma once

#include <optional>
#include <span>

#include "ui/view.h"

namespace sorvane::win32 {

inline constexpr int kClientWidth = 255;
inline constexpr int kClientHeight = 151;

enum class ControlKind {
    Button,
    Label,
    DigitBox,  // a drop-down list of the digits "0" to "9"
    Field,     // a one-line text field
    Memo,      // the log: multi-line, read-only
    Group,
};

enum class FontSize {
    Small,  // height -11: buttons and boxes
    Large,  // height -13: the labels on the window and its Exit button
};

struct ControlPlace {
    const char* name;                // the control's name, also the test's handle on it
    std::optional<Control> control;  // how the form addresses it; none for fixed labels
    ControlKind kind;
    int left, top, width, height;  // relative to the parent's client area
    const wchar_t* caption;
    FontSize font;
    bool hidden;    // never shown by the program
    bool inGroup;   // a child of the diagnostic group box, placed inside it
    int commandId;  // WM_COMMAND identifier
};

std::span<const ControlPlace> mainWindowLayout();

}  // namespace sorvane::win32

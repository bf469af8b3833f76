// SPDX-License-Identifier: MIT
// The main window as it was drawn: where every control sits, what it shows and which font it
// uses, in pixels at 96 dpi. Both views build their window from this one table. Its order is
// the order of creation, and so the keyboard focus order of the visible controls.
#pragma once

#include <optional>
#include <span>

#include "ui/view.h"

namespace sorvane {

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
    Small,  // buttons and boxes
    Large,  // the labels on the window and its Exit button
};

// All captions are bold; this is the height of the letters in pixels at 96 dpi.
int fontPixels(FontSize size);

struct ControlPlace {
    const char* name;                // the control's name, also the tests' handle on it
    std::optional<Control> control;  // how the form addresses it; none for fixed labels
    ControlKind kind;
    int left, top, width, height;  // relative to the parent's client area
    const char* caption;           // the text it starts with; null for the digit boxes
    FontSize font;
    bool hidden;   // never shown by the program
    bool inGroup;  // a child of the diagnostic group box, placed inside it
};

std::span<const ControlPlace> mainWindowLayout();

// Whether Tab reaches the control on the window: the buttons and digit boxes that are shown,
// in the order of the table. The hidden ones and the panel's are never reached.
bool inTabOrder(const ControlPlace& place);

// The entry of one of the form's controls (every control has one), or null.
const ControlPlace* placeOf(Control control);

// What a screen reader says a shown digit box is for ("KVM Switch hotkey digit"), beside the
// digit it shows; null for every other control, whose caption says it already.
const char* accessibleDescription(Control control);

}  // namespace sorvane

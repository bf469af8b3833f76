// SPDX-License-Identifier: MIT
// The window's layout table against the window as it was drawn: every control's place, text,
// font and visibility, the client area and the keyboard focus order. The views' own tests
// check that each view builds its window from this table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/window_layout.h"

namespace sorvane {
namespace {

// Holds the expected window as a table of its own and compares mainWindowLayout() with it row by
// row. The other tests check rules across the layout's rows: unique names and controls, lookup
// through placeOf(), the group ahead of its members, and the focus order. A change to the layout
// therefore needs the same change here, in the same position.
struct Drawn {
    const char* name;
    ControlKind kind;
    int left, top, width, height;
    const char* caption;
    int fontPixels;
    bool hidden;
    bool inGroup;
};

using K = ControlKind;

// The order of rows counts, as they are compared by index. Places of rows in the group are
// measured from the group's corner: HIDStart ends at 279 + 75 = 354, inside the width of 357. A
// null caption and an empty one are different values here.
const Drawn kDrawn[] = {
    {"SettingExit", K::Button, 176, 122, 73, 21, "Exit", 13, false, false},
    {"PC1HotKeyBox", K::DigitBox, 176, 40, 73, 21, nullptr, 11, false, false},
    {"PC2HotKeyBox", K::DigitBox, 176, 71, 73, 21, nullptr, 11, false, false},
    {"Button_OTP", K::Button, 3, 39, 90, 25, "Audio Switch", 11, false, false},
    {"Button_All", K::Button, 3, 70, 90, 25, "All Switch", 11, false, false},
    {"Button_KVM", K::Button, 3, 8, 91, 25, "KVM Switch", 11, false, false},
    {"KVMHotKeyBox", K::DigitBox, 177, 8, 73, 21, nullptr, 11, false, false},
    {"Label12", K::Label, 100, 12, 71, 16, " ctrl + alt +", 13, false, false},
    {"Label3", K::Label, 99, 43, 71, 16, " ctrl + alt +", 13, false, false},
    {"Label5", K::Label, 99, 72, 71, 16, " ctrl + alt +", 13, false, false},
    {"Button3", K::Button, 8, 199, 90, 25, "PC 3", 11, true, false},
    {"Button4", K::Button, 8, 230, 90, 25, "PC 4", 11, true, false},
    {"PC3HotKeyBox", K::DigitBox, 181, 198, 73, 21, nullptr, 11, true, false},
    {"PC4HotKeyBox", K::DigitBox, 181, 229, 73, 21, nullptr, 11, true, false},
    {"HIDEcho", K::Button, 182, 288, 75, 25, "Get Echo", 11, true, false},
    {"GroupBox1", K::Group, 296, 0, 357, 341, "SDK", 11, true, false},
    {"Label1", K::Label, 16, 20, 162, 13, "USB HID VID:0x2101 PID:0x0231", 11, false, true},
    {"HIDStart", K::Button, 279, 9, 75, 25, "Start", 11, false, true},
    {"Memo1", K::Memo, 4, 40, 349, 258, "", 11, false, true},
    {"Edit2", K::Field, 4, 304, 49, 21, "03", 11, false, true},
    {"Edit3", K::Field, 56, 304, 49, 21, "0", 11, false, true},
    {"Edit4", K::Field, 108, 304, 49, 21, "0", 11, false, true},
    {"Edit5", K::Field, 160, 304, 49, 21, "0", 11, false, true},
    {"Edit6", K::Field, 212, 304, 49, 21, "0", 11, false, true},
    {"Label2", K::Label, 264, 312, 26, 13, "(Dec)", 11, false, true},
    {"HIDWrite", K::Button, 292, 304, 61, 25, "Write", 11, false, true},
};

TEST(WindowLayoutTable, HoldsTheWindowAsItWasDrawn) {
    // Rows marked hidden lie outside this area: Button3 starts at 199, below the height of 151,
    // and GroupBox1 at 296, beyond the width of 255.
    EXPECT_EQ(kClientWidth, 255);
    EXPECT_EQ(kClientHeight, 151);

    const auto layout = mainWindowLayout();
    // Ends the test on a mismatch, because the loop uses the layout's index to read kDrawn.
    ASSERT_EQ(layout.size(), std::size(kDrawn));
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const ControlPlace& place = layout[i];
        const Drawn& drawn = kDrawn[i];
        // Adds the control's name to each failure in this pass, which would otherwise show only
        // the two values.
        SCOPED_TRACE(drawn.name);
        EXPECT_STREQ(place.name, drawn.name);
        EXPECT_EQ(place.kind, drawn.kind);
        EXPECT_EQ(place.left, drawn.left);
        EXPECT_EQ(place.top, drawn.top);
        EXPECT_EQ(place.width, drawn.width);
        EXPECT_EQ(place.height, drawn.height);
        if (drawn.caption) {
            EXPECT_STREQ(place.caption, drawn.caption);
        } else {
            EXPECT_EQ(place.caption, nullptr);
        }
        EXPECT_EQ(fontPixels(place.font), drawn.fontPixels);
        EXPECT_EQ(place.hidden, drawn.hidden);
        EXPECT_EQ(place.inGroup, drawn.inGroup);
    }
}

TEST(WindowLayoutTable, EveryControlOfTheFormHasOneEntryUnderItsOwnName) {
    std::set<std::string> names;
    // Of the 26 rows in kDrawn, six have no Control, which leaves 20 to be collected here.
    std::set<Control> controls;
    for (const ControlPlace& place : mainWindowLayout()) {
        EXPECT_TRUE(names.insert(place.name).second) << place.name << " twice";
        if (place.control) {
            EXPECT_TRUE(controls.insert(*place.control).second) << place.name;
            // Compares addresses: placeOf() must return the table's own entry, so a copy with
            // equal contents would fail.
            EXPECT_EQ(placeOf(*place.control), &place);
        }
    }
    // The controls without one are the fixed labels and the log, which the form reaches by
    // other ways.
    EXPECT_EQ(controls.size(), static_cast<std::size_t>(Control::Edit6) + 1);
    // These have no Control to look them up by, so their presence is checked by name.
    for (const char* fixed : {"Label12", "Label3", "Label5", "Label1", "Label2", "Memo1"}) {
        EXPECT_EQ(names.count(fixed), 1u) << fixed;
    }
}

TEST(WindowLayoutTable, TheGroupComesBeforeItsControlsAndTheFocusOrderStartsAtExit) {
    bool groupMade = false;
    std::vector<std::string> tabOrder;
    for (const ControlPlace& place : mainWindowLayout()) {
        // Stays true once the group's row has been passed, so a member listed ahead of it fails
        // the check below.
        groupMade = groupMade || place.kind == ControlKind::Group;
        if (place.inGroup) {
            EXPECT_TRUE(groupMade) << place.name;
        }
        // Names are collected in table order, so moving a row in the layout also moves its focus.
        // The expected list equals the first seven rows of kDrawn; the hidden buttons and the
        // group's members are not in it.
        if (inTabOrder(place)) {
            tabOrder.push_back(place.name);
        }
    }
    EXPECT_EQ(tabOrder,
              (std::vector<std::string>{"SettingExit", "PC1HotKeyBox", "PC2HotKeyBox", "Button_OTP",
                                        "Button_All", "Button_KVM", "KVMHotKeyBox"}));
}

}  // namespace
}  // namespace sorvane

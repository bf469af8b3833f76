// SPDX-License-Identifier: MIT
// The window as the user sees it: where each control is, what it says, which are hidden, the
// focus order, and the window's own frame and colours.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include "view_fixture.h"

namespace sorvane::test {
namespace {

struct ControlLayout {
    const char* name;
    QRect geometry;    // in its parent: the window, or GroupBox1 for the panel's controls
    const char* text;  // caption, label text, field text or group title; null for a list
    bool shown;        // visible once the window is shown
    int fontPixels;    // all bold; the labels beside the lists and Exit are larger
};

const ControlLayout kLayout[] = {
    {"Button_KVM", {3, 8, 91, 25}, "KVM Switch", true, 11},
    {"Label12", {100, 12, 71, 16}, " ctrl + alt +", true, 13},
    {"KVMHotKeyBox", {177, 8, 73, 21}, nullptr, true, 11},
    {"Button_OTP", {3, 39, 90, 25}, "Audio Switch", true, 11},
    {"Label3", {99, 43, 71, 16}, " ctrl + alt +", true, 13},
    {"PC1HotKeyBox", {176, 40, 73, 21}, nullptr, true, 11},
    {"Button_All", {3, 70, 90, 25}, "All Switch", true, 11},
    {"Label5", {99, 72, 71, 16}, " ctrl + alt +", true, 13},
    {"PC2HotKeyBox", {176, 71, 73, 21}, nullptr, true, 11},
    {"SettingExit", {176, 122, 73, 21}, "Exit", true, 13},
    {"Button3", {8, 199, 90, 25}, "PC 3", false, 11},
    {"Button4", {8, 230, 90, 25}, "PC 4", false, 11},
    {"PC3HotKeyBox", {181, 198, 73, 21}, nullptr, false, 11},
    {"PC4HotKeyBox", {181, 229, 73, 21}, nullptr, false, 11},
    {"HIDEcho", {182, 288, 75, 25}, "Get Echo", false, 11},
    {"GroupBox1", {296, 0, 357, 341}, "SDK", false, 11},
    {"Label1", {16, 20, 162, 13}, "USB HID VID:0x2101 PID:0x0231", false, 11},
    {"HIDStart", {279, 9, 75, 25}, "Start", false, 11},
    {"Memo1", {4, 40, 349, 258}, "", false, 11},
    {"Edit2", {4, 304, 49, 21}, "03", false, 11},
    {"Edit3", {56, 304, 49, 21}, "0", false, 11},
    {"Edit4", {108, 304, 49, 21}, "0", false, 11},
    {"Edit5", {160, 304, 49, 21}, "0", false, 11},
    {"Edit6", {212, 304, 49, 21}, "0", false, 11},
    {"Label2", {264, 312, 26, 13}, "(Dec)", false, 11},
    {"HIDWrite", {292, 304, 61, 25}, "Write", false, 11},
};

QString shownText(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        return field->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        return group->title();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        return memo->toPlainText();
    }
    return QStringLiteral("<no text>");
}

using WindowLayoutTest = ViewTest;

TEST_F(WindowLayoutTest, EveryControlHasItsPlaceTextFontAndVisibility) {
    view.showMainWindow();
    for (const ControlLayout& expected : kLayout) {
        SCOPED_TRACE(expected.name);
        QWidget* control = widget(expected.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), expected.geometry);
        EXPECT_EQ(control->isVisible(), expected.shown);
        if (expected.text) {
            EXPECT_EQ(shownText(control), QString::fromLatin1(expected.text));
            // Not cut off, whatever face stands in for the one the window was drawn for.
            const bool button = qobject_cast<QAbstractButton*>(control) != nullptr;
            if (button || qobject_cast<QLabel*>(control)) {
                EXPECT_LE(QFontMetrics(control->font()).horizontalAdvance(shownText(control)),
                          expected.geometry.width() - (button ? 4 : 0));
            }
        } else {
            auto* box = qobject_cast<QComboBox*>(control);
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isEditable());
            ASSERT_EQ(box->count(), 10);
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(box->itemText(i), QString::number(i));
            }
        }
        EXPECT_TRUE(control->font().bold());
        EXPECT_EQ(control->font().pixelSize(), expected.fontPixels);
    }
    QWidget* panel = widget("GroupBox1");
    for (const char* inPanel :
         {"Label1", "HIDStart", "Memo1", "Edit2", "Edit6", "Label2", "HIDWrite"}) {
        EXPECT_EQ(widget(inPanel)->parentWidget(), panel) << inPanel;
    }
    EXPECT_TRUE(widget("HIDWrite")->isEnabled());
}

TEST_F(WindowLayoutTest, WindowIsSmallFixedSilverAndHasNoCloseButton) {
    QWidget& window = view.window();
    EXPECT_FALSE(window.isVisible()) << "hidden until the form shows it";
    view.showMainWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sorvane"));
    EXPECT_EQ(window.size(), QSize(255, 151));
    EXPECT_EQ(window.minimumSize(), QSize(255, 151));
    EXPECT_EQ(window.maximumSize(), QSize(255, 151));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(window.windowIcon().isNull());

    const QPoint screenCentre = window.screen()->availableGeometry().center();
    EXPECT_LE((window.frameGeometry().center() - screenCentre).manhattanLength(), 1);
}

TEST_F(WindowLayoutTest, TabWalksTheControlsInOrderStartingAtExit) {
    view.showMainWindow();
    QWidget& window = view.window();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SettingExit"));

    QStringList visited;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"PC1HotKeyBox", "PC2HotKeyBox", "Button_OTP", "Button_All",
                                    "Button_KVM", "KVMHotKeyBox", "SettingExit"}));
}

TEST_F(WindowLayoutTest, LogBoxIsReadOnlyWithBothScrollBarsAndNoTabStop) {
    auto* memo = widget<QPlainTextEdit>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(memo->focusPolicy() & Qt::TabFocus);
}

TEST_F(WindowLayoutTest, DigitListsStartEmptyUntilTheFormPicksTheirDigits) {
    const Control boxes[] = {Control::KVMHotKeyBox, Control::PC1HotKeyBox, Control::PC2HotKeyBox,
                             Control::PC3HotKeyBox, Control::PC4HotKeyBox};
    for (const Control box : boxes) {
        EXPECT_EQ(view.itemIndex(box), -1);
    }
    startUp();  // no settings file: each hotkey its own digit, 1, 2 and 3
    const int digits[] = {1, 2, 3, -1, -1};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        EXPECT_EQ(view.itemIndex(boxes[i]), digits[i]);
        EXPECT_EQ(view.text(boxes[i]), digits[i] < 0 ? "" : std::to_string(digits[i]));
    }
}

}  // namespace
}  // namespace sorvane::test

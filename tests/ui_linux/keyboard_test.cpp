// SPDX-License-Identifier: MIT
// The window with the keyboard alone and as a screen reader sees it, through the real form to
// the fakes: a digit is taken when the user settles on it, Return presses a button, Escape puts
// the window away, the focus ring stands out in either palette, and only shown controls are
// presented to assistive technology.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "hotkeys/hotkey_bindings.h"
#include "ui/window_layout.h"
#include "view_fixture.h"

namespace sorvane::test {
namespace {

// Drives the real window with synthetic key and mouse events and checks what reaches the fake
// hotkeys, the fake HID device and the settings file. Each fixture test first calls openWindow(),
// which leaves the window active, because tabTo() relies on some widget having the focus. The
// tests then compare digits(), settingsFile() and handlerRuns() before and after an input. The
// accessibility test walks the window's children in order. The focus ring test stands apart from
// the fixture: it builds its own window for each palette and measures contrast between grabbed
// pictures.
class KeyboardTest : public ViewTest {
protected:
    // Settings 1, 2, 3; the window shown and active, the focus on its first control.
    void openWindow() {
        {
            // The inner block ends the stream's life here, so the settings are flushed to disk and
            // closed before startUp() runs.
            std::ofstream settings(folder.path() / "sorvane.INI");
            settings << "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n";
        }
        startUp();
        view.showMainWindow();
        // QApplication::focusWidget() is null while no window of the program is active, and
        // tabTo() dereferences it at once.
        QApplication::setActiveWindow(&view.window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view.window()));
    }
    // Tab until the named control has the focus.
    void tabTo(const char* name) {
        // The name is tested before each press, so a control that already has the focus gets no
        // Tab. Ten presses bound the search, so a name outside the tab order ends in the failed
        // assertion below instead of an endless loop.
        for (int i = 0; i < 10 && QApplication::focusWidget()->objectName() != name; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
    // In the order KVM, audio, all. An item's index equals its digit, so the settings from
    // openWindow() read as {1, 2, 3}.
    std::vector<int> digits() {
        return {view.itemIndex(Control::KVMHotKeyBox), view.itemIndex(Control::PC1HotKeyBox),
                view.itemIndex(Control::PC2HotKeyBox)};
    }
    // The whole file as written, line ends included, for an exact comparison. A file that cannot
    // be opened gives an empty string.
    std::string settingsFile() {
        std::ifstream in(folder.path() / "sorvane.INI");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Takes one logged call as the mark of a handler run. Tests compare it with a count taken once
    // the window is open, so whatever start-up logged does not matter.
    long handlerRuns() {
        return std::count(hotkeys.calls.begin(), hotkeys.calls.end(), "unregister 4097");
    }
};

// Each way of settling after three steps: the digit is taken once, against the digit the box
// had before the first step, so no other hotkey moves.
TEST_F(KeyboardTest, StepsAreTakenOnceWhenTheUserSettles) {
    const struct {
        const char* how;
        Qt::Key key;  // pressed on the box to settle; Tab moves the focus away
    } cases[] = {{"Tab away", Qt::Key_Tab},
                 {"Return", Qt::Key_Return},
                 {"keypad Enter", Qt::Key_Enter},
                 {"Escape, which hides the window", Qt::Key_Escape}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // All four rounds share one fixture. Clearing the file and the call log, then writing 1,
        // 2, 3 again in openWindow(), undoes the 4 that the round before saved.
        std::filesystem::remove(folder.path() / "sorvane.INI");
        hotkeys.calls.clear();
        openWindow();
        tabTo("KVMHotKeyBox");
        const long before = handlerRuns();
        // Kept in a variable because Tab moves the focus away, while every key here is meant for
        // this box.
        auto* box = QApplication::focusWidget();
        // From 1 the box passes 2 and 3, which the other hotkeys hold, and stops at 4. If every
        // step were taken, the swaps would give {2, 1, 3}, then {3, 1, 2}, then {4, 1, 2}; one
        // late take leaves {4, 2, 3}.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        EXPECT_EQ(digits(), (std::vector<int>{4, 2, 3})) << "the box shows the step";
        EXPECT_EQ(handlerRuns(), before) << "no step is taken on the way";
        QTest::keyClick(box, c.key);
        EXPECT_EQ(handlerRuns(), before + 1);
        EXPECT_EQ(digits(), (std::vector<int>{4, 2, 3}));
        EXPECT_EQ(settingsFile(), "[HotKey]\nKey0=4\nKey1=2\nKey2=3\n");
        // The key codes are 0x30 plus the digit, so 4 is registered as 0x34. The other two must
        // still hold their own digits.
        EXPECT_EQ(hotkeys.keyOf(HOTKEY_KVM), 0x34u);
        EXPECT_EQ(hotkeys.keyOf(HOTKEY_AUDIO), 0x32u);
        EXPECT_EQ(hotkeys.keyOf(HOTKEY_ALL), 0x33u);
        // Escape has already hidden the window; after the other keys this puts it away, so that
        // the next round shows it afresh.
        view.hideMainWindow();
    }
}

// The digit to compare with is the one last taken, not the one loaded at start-up: after the swap
// it is 2, and settling on 2 again must not run the handler.
TEST_F(KeyboardTest, SettlingOnAnotherBoxsDigitSwapsOnceAndSettlingBackRunsNothing) {
    openWindow();
    tabTo("KVMHotKeyBox");
    auto* box = QApplication::focusWidget();
    const long before = handlerRuns();
    QTest::keyClick(box, Qt::Key_Down);  // 2, the audio digit
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(digits(), (std::vector<int>{2, 1, 3})) << "audio takes the KVM box's old digit";
    EXPECT_EQ(handlerRuns(), before + 1);

    // Down and Up again: back where it was taken, nothing to take.
    QTest::keyClick(box, Qt::Key_Down);
    // The box went from 2 to 3, the digit of All Switch, and comes back before anything settles
    // it, so All Switch keeps its 3.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(handlerRuns(), before + 1);
    EXPECT_EQ(digits(), (std::vector<int>{2, 1, 3}));
}

TEST_F(KeyboardTest, APickInTheOpenedListIsTakenAtOnce) {
    openWindow();
    auto* box = widget<QComboBox>("PC2HotKeyBox");
    const long before = handlerRuns();
    box->showPopup();
    QAbstractItemView* list = box->view();
    // The list opens in a popup window of its own, so the wait is on that window and not on the
    // main one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // visualRect() answers in the viewport's coordinates, which is why the click below goes to the
    // viewport and not to the list.
    const QRect item = list->visualRect(list->model()->index(1, 0));  // the KVM digit
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(handlerRuns(), before + 1) << "taken while the focus is still on the box";
    // The box held 3 and takes 1, so the KVM box, which held 1, gets the 3 in exchange.
    EXPECT_EQ(digits(), (std::vector<int>{3, 2, 1}));
}

TEST_F(KeyboardTest, ReturnAndEnterPressTheFocusedButtonAndEscapeHidesTheWindow) {
    hid.interfaces = {{kSwitchKeyboardPath}, {kSwitchCollection1Path}, {kSwitchPath}};
    openWindow();
    // Runs the device search by hand instead of waiting for the timer. The button checks below
    // count writes to the switch, so the test stops here if it is not ready.
    form.FingHIDTimerTimer();
    ASSERT_EQ(form.DeviceReady, kDeviceReadyValue);
    const struct {
        const char* button;
        std::uint8_t target;
    } buttons[] = {{"Button_KVM", 0x02}, {"Button_OTP", 0x01}, {"Button_All", 0x04}};
    for (const auto& b : buttons) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(b.button) + (key == Qt::Key_Enter ? " Enter" : " Return"));
            // Cleared for each key, so that the single write expected below can only come from
            // this press.
            hid.writes.clear();
            // In the second round for a button the focus is already there, and no Tab is sent.
            tabTo(b.button);
            QTest::keyClick(QApplication::focusWidget(), key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            // An assertion, because the next line reads the first element.
            ASSERT_EQ(hid.writes.size(), 1u);
            EXPECT_EQ(hid.writes[0], (Bytes{0x03, 0x5C, b.target, 0x00, 0x00}));
        }
    }
    tabTo("SettingExit");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(view.window().isVisible()) << "Return on Exit hides the window";

    // Return on Exit hid the window, so it is shown and activated again before Escape can be
    // tried.
    view.showMainWindow();
    QApplication::setActiveWindow(&view.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view.window()));
    // Escape is tried on a button that sends a command when pressed, so a wrongly triggered press
    // would show up as a write.
    tabTo("Button_OTP");
    hid.writes.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(view.window().isVisible());
    EXPECT_TRUE(hid.writes.empty()) << "Escape presses no button";
    EXPECT_FALSE(view.quitRequested()) << "Sorvane keeps running";
}

TEST_F(KeyboardTest, OnlyShownControlsArePresentedEachWithWhatItDoes) {
    openWindow();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&view.window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Sorvane"));

    // Listed in the order of the window's children, since the loop pairs them by index. A box's
    // name is its current digit, here from the settings 1, 2, 3, so its description has to tell
    // which hotkey it sets.
    const struct {
        QAccessible::Role role;
        const char* name;
        const char* description;
    } expected[] = {
        {QAccessible::Button, "Exit", ""},
        {QAccessible::ComboBox, "2", "Audio Switch hotkey digit"},
        {QAccessible::ComboBox, "3", "All Switch hotkey digit"},
        {QAccessible::Button, "Audio Switch", ""},
        {QAccessible::Button, "All Switch", ""},
        {QAccessible::Button, "KVM Switch", ""},
        {QAccessible::ComboBox, "1", "KVM Switch hotkey digit"},
        {QAccessible::StaticText, " ctrl + alt +", ""},
        {QAccessible::StaticText, " ctrl + alt +", ""},
        {QAccessible::StaticText, " ctrl + alt +", ""},
    };
    // The counts must agree before the loop uses the child's index to read expected[].
    ASSERT_EQ(window->childCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        ASSERT_NE(child, nullptr);
        SCOPED_TRACE(child->object()->objectName().toStdString());
        EXPECT_EQ(child->role(), expected[i].role);
        EXPECT_EQ(child->text(QAccessible::Name), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(child->text(QAccessible::Description),
                  QString::fromLatin1(expected[i].description));
        EXPECT_FALSE(child->state().invisible);
        EXPECT_EQ(window->indexOfChild(child), i);
        if (expected[i].role == QAccessible::ComboBox) {
            // Its digit is a value too, which a reader speaks again when it changes.
            ASSERT_NE(child->valueInterface(), nullptr);
            EXPECT_EQ(child->valueInterface()->currentValue().toInt(),
                      QString::fromLatin1(expected[i].name).toInt());
        }
    }
}

// Relative luminance from 0 for black to 1 for white: each sRGB channel is made linear, then
// weighted, and the weights add up to 1. Alpha is ignored.
double luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

// The order of the two colours does not matter. Equal colours give 1, black and white give 1.05 /
// 0.05 = 21, and the added 0.05 keeps the divisor above zero.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well the focus shows on `control`: on each of its four sides, the line of pixels (from
// two inside its edge to four outside) that changes most between the two pictures, taken at
// its weakest pixel; the weakest of the four sides.
double focusContrast(const QImage& focused, const QImage& unfocused, const QRect& control) {
    double weakestSide = 1e9;
    for (int side = 0; side < 4; ++side) {
        // Starts at 1, the contrast of two equal pixels, so a side where nothing changes scores 1.
        double bestLine = 1.0;
        for (int d = -2; d <= 4; ++d) {
            double weakest = 1e9;
            const bool across = side < 2;  // the top and bottom lines run across
            const int from = across ? control.left() : control.top();
            const int to = across ? control.right() : control.bottom();
            for (int along = from; along <= to; ++along) {
                const QPoint at = side == 0   ? QPoint(along, control.top() - d)
                                  : side == 1 ? QPoint(along, control.bottom() + d)
                                  : side == 2 ? QPoint(control.left() - d, along)
                                              : QPoint(control.right() + d, along);
                // A line that leaves the picture scores 0, so it can never become the best line of
                // its side.
                if (!focused.rect().contains(at)) {
                    weakest = 0;
                    break;
                }
                // One unchanged pixel pulls the whole line down to 1, so a ring with a gap does
                // not count.
                weakest = std::min(weakest, contrast(focused.pixel(at), unfocused.pixel(at)));
            }
            bestLine = std::max(bestLine, weakest);
        }
        // A ring scoring 4 on three sides and 1 on the last gives 1, and fails the 3.0 asked for
        // below.
        weakestSide = std::min(weakestSide, bestLine);
    }
    return weakestSide;
}

QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

TEST(FocusIndicatorTest, StandsOutThreeToOneFromTheMomentTheWindowOpensInBothPalettes) {
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark palette" : "light palette");
        // Set before the window is built, so that the window has this palette from its first
        // paint.
        QApplication::setPalette(dark ? darkPalette() : light);
        QtMainWindow window;
        window.showCentred();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* exit = window.findChild<QWidget*>(QStringLiteral("SettingExit"));
        QWidget* kvm = window.findChild<QWidget*>(QStringLiteral("Button_KVM"));
        QWidget* box = window.findChild<QWidget*>(QStringLiteral("KVMHotKeyBox"));
        // The opening focus must already be on Exit, because the first picture is taken without
        // any key press.
        ASSERT_EQ(QApplication::focusWidget(), exit) << "no key pressed yet";
        const QImage exitFocused = window.grab().toImage();
        // The reason a Tab press would give, in case a control draws its focus differently for
        // mouse and keyboard.
        kvm->setFocus(Qt::TabFocusReason);
        const QImage kvmFocused = window.grab().toImage();
        box->setFocus(Qt::TabFocusReason);
        const QImage boxFocused = window.grab().toImage();
        // Each control is compared with a picture in which another one has the focus. geometry()
        // is relative to the parent, so it fits the grabbed picture only for controls placed
        // directly on the window, at one image pixel per unit.
        EXPECT_GE(focusContrast(exitFocused, kvmFocused, exit->geometry()), 3.0);
        EXPECT_GE(focusContrast(kvmFocused, exitFocused, kvm->geometry()), 3.0);
        EXPECT_GE(focusContrast(boxFocused, exitFocused, box->geometry()), 3.0);
    }
    // The palette belongs to the whole application, so it is put back for the tests that run after
    // this one.
    QApplication::setPalette(light);
}

}  // namespace
}  // namespace sorvane::test

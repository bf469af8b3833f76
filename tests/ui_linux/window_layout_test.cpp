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

#include "ui/window_layout.h"
#include "view_fixture.h"

namespace sorvane::test {
namespace {

// Tries the widget kinds in turn and returns the text property of the first that fits. A widget of
// another kind, such as a digit list, gives the marker text, so comparing it with a caption fails
// with a readable message.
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
    // Filled when the walk reaches the group's row. The table must therefore list the group before
    // the controls inside it; otherwise their parent is compared with null and the check below
    // fails.
    QWidget* group = nullptr;
    for (const ControlPlace& place : mainWindowLayout()) {
        SCOPED_TRACE(place.name);
        QWidget* control = widget(place.name);
        ASSERT_NE(control, nullptr);
        const QRect geometry(place.left, place.top, place.width, place.height);
        // Qt measures geometry from the parent's corner, so the table's left and top for a control
        // in the group count from the group, not from the window.
        EXPECT_EQ(control->geometry(), geometry);
        // The panel's controls are not hidden themselves, but their group is.
        EXPECT_EQ(control->isVisible(), !place.hidden && !place.inGroup);
        EXPECT_EQ(control->parentWidget(), place.inGroup ? group : &view.window());
        if (place.kind == ControlKind::Group) {
            group = control;
        }
        // A row without a caption must be a digit list; the else branch fails for anything else.
        if (place.caption) {
            EXPECT_EQ(shownText(control), QString::fromLatin1(place.caption));
            // Not cut off, whatever face stands in for the one the window was drawn for.
            const bool button = qobject_cast<QAbstractButton*>(control) != nullptr;
            // Only buttons and labels are measured, each in its own font. A button keeps 4 pixels
            // free: at a width of 80 its text may take 76, while a label's may take all 80.
            if (button || qobject_cast<QLabel*>(control)) {
                EXPECT_LE(QFontMetrics(control->font()).horizontalAdvance(shownText(control)),
                          geometry.width() - (button ? 4 : 0));
            }
        } else {
            auto* box = qobject_cast<QComboBox*>(control);
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isEditable());
            // Entry i reads as the digit i, so an item index can be used directly as the digit it
            // shows.
            ASSERT_EQ(box->count(), 10);
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(box->itemText(i), QString::number(i));
            }
        }
        EXPECT_TRUE(control->font().bold());
        // pixelSize() is -1 for a font set in points, so this also requires the size to be set in
        // pixels.
        EXPECT_EQ(control->font().pixelSize(), fontPixels(place.font));
    }
    EXPECT_TRUE(widget("HIDWrite")->isEnabled());
}

TEST_F(WindowLayoutTest, WindowIsSmallFixedSilverAndHasNoCloseButton) {
    QWidget& window = view.window();
    EXPECT_FALSE(window.isVisible()) << "hidden until the form shows it";
    view.showMainWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sorvane"));
    const QSize clientSize(kClientWidth, kClientHeight);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.size(), clientSize);
    EXPECT_EQ(window.minimumSize(), clientSize);
    EXPECT_EQ(window.maximumSize(), clientSize);
    const Qt::WindowFlags flags = window.windowFlags();
    // This hint turns off the default title bar buttons, so that just the ones asked for appear.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(window.windowIcon().isNull());

    const QPoint screenCentre = window.screen()->availableGeometry().center();
    // Allows for rounding when a size is even: an offset of (1, 0) passes, but (1, 1) adds up to 2
    // and fails.
    EXPECT_LE((window.frameGeometry().center() - screenCentre).manhattanLength(), 1);
}

TEST_F(WindowLayoutTest, TabWalksTheControlsInOrderStartingAtExit) {
    view.showMainWindow();
    QWidget& window = view.window();
    window.activateWindow();
    // Without an active window focusWidget() is null, and there would be nothing to send the keys
    // to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);

    // The table's tab order, and round to the first again.
    QStringList expected;
    for (const ControlPlace& place : mainWindowLayout()) {
        if (inTabOrder(place)) {
            expected << QString::fromLatin1(place.name);
        }
    }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), expected.front());
    // Focus already rests on the first control, so the first Tab reaches the second: A, B, C
    // becomes B, C, A.
    expected << expected.takeFirst();
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The focused widget is looked up anew for each key, since the previous Tab moved the
        // focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(WindowLayoutTest, LogBoxIsReadOnlyWithBothScrollBarsAndNoTabStop) {
    auto* memo = widget<QPlainTextEdit>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Tests the Tab bit alone; focus by mouse click is left open.
    EXPECT_FALSE(memo->focusPolicy() & Qt::TabFocus);
}

TEST_F(WindowLayoutTest, DigitListsStartEmptyUntilTheFormPicksTheirDigits) {
    const Control boxes[] = {Control::KVMHotKeyBox, Control::PC1HotKeyBox, Control::PC2HotKeyBox,
                             Control::PC3HotKeyBox, Control::PC4HotKeyBox};
    // The fixture connects the form but does not run FormCreate, so nothing is selected yet, which
    // reads as -1.
    for (const Control box : boxes) {
        EXPECT_EQ(view.itemIndex(box), -1);
    }
    startUp();  // no settings file: each hotkey its own digit, 1, 2 and 3
    // Runs parallel to boxes. The last two lists stay unselected even after start-up, and their
    // text is then empty.
    const int digits[] = {1, 2, 3, -1, -1};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        EXPECT_EQ(view.itemIndex(boxes[i]), digits[i]);
        EXPECT_EQ(view.text(boxes[i]), digits[i] < 0 ? "" : std::to_string(digits[i]));
    }
}

}  // namespace
}  // namespace sorvane::test

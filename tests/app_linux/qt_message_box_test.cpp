// SPDX-License-Identifier: MIT
// The two dialogs, on real widgets, answered as a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

#include "app/linux/qt_message_box.h"
#include "qt_test_support.h"

namespace sorvane {
namespace {

// Checks what QtMessageBox puts on screen and how the user's answer becomes its result. The calls
// under test block until the box is answered, so a BoxAnswerer has to exist before the call: its
// timer fires inside the event loop that runs while the box is open, copies the box's properties
// into a ShownBox and then answers. Once the call returns, the test compares that copy, since the
// box itself may be gone.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    bool parentless;
    bool applicationModal;
};

// Waits for the next message box to be shown, notes what it shows and answers it. A box that
// is never found is closed when the limit passes, so a failing test cannot hang.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
        deadline_ = std::chrono::steady_clock::now() + test::kEventLimit;
        // poll_ is both sender and context, so the connection ends with the answerer and the
        // captured pointer is not used after it.
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { look(); });
        poll_.start(5);
    }

    const std::optional<ShownBox>& shown() const { return shown_; }

private:
    void look() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            // Past the limit the box is closed without filling shown_, so the test's check on
            // shown() fails. The timer keeps running and closes later boxes the same way.
            if (std::chrono::steady_clock::now() >= deadline_) {
                box->done(0);
                continue;
            }
            // Stopped before answering, as the answer may process events and must not lead back
            // into look(); one answerer handles one box.
            poll_.stop();
            QAbstractButton* defaultButton = box->defaultButton();
            shown_ = ShownBox{box->windowTitle(),
                              box->text(),
                              box->icon(),
                              box->standardButtons(),
                              defaultButton != nullptr ? box->standardButton(defaultButton)
                                                       : QMessageBox::NoButton,
                              box->parentWidget() == nullptr,
                              box->windowModality() == Qt::ApplicationModal};
            answer_(*box);
            // Returns without finishing the loop, because the answer may have destroyed widgets
            // still in the list.
            return;
        }
    }

    std::function<void(QMessageBox&)> answer_;
    std::chrono::steady_clock::time_point deadline_;
    QTimer poll_;
    std::optional<ShownBox> shown_;
};

auto clickButton(QMessageBox::StandardButton which) {
    // Captures the button by value, since the returned function is called after this one has
    // ended.
    return [which](QMessageBox& box) { box.button(which)->click(); };
}

TEST(QtMessageBoxTest, TheCloseQuestionIsAModalWarningWithYesAndNo) {
    struct Case {
        const char* answeredBy;
        std::function<void(QMessageBox&)> answer;
        bool expected;
    };
    // Enter gives true because Yes is the default button. Escape and closing the window give
    // false: unless told otherwise, Qt treats the box's only No-role button as its escape button.
    const Case cases[] = {
        {"Yes", clickButton(QMessageBox::Yes), true},
        {"No", clickButton(QMessageBox::No), false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"closing the window", [](QMessageBox& box) { box.close(); }, false},
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answeredBy);
        BoxAnswerer answerer(c.answer);
        QtMessageBox messageBox;
        EXPECT_EQ(messageBox.askWarningYesNo("Really Close??"), c.expected);

        ASSERT_TRUE(answerer.shown());
        const ShownBox& box = *answerer.shown();
        EXPECT_EQ(box.title, "Sorvane");
        EXPECT_EQ(box.text, "Really Close??");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.defaultButton, QMessageBox::Yes);
        EXPECT_TRUE(box.parentless);
        EXPECT_TRUE(box.applicationModal);
    }
}

TEST(QtMessageBoxTest, TheErrorBoxIsAModalCriticalBox) {
    BoxAnswerer answerer(clickButton(QMessageBox::Ok));
    QtMessageBox messageBox;
    messageBox.showError("Zugriff verweigert: \xc3\xa4\xe7\x9a\x84");  // UTF-8 narrow text

    ASSERT_TRUE(answerer.shown());
    const ShownBox& box = *answerer.shown();
    EXPECT_EQ(box.title, "Sorvane");
    // Decoding matters here: \xc3\xa4 is one character in UTF-8, while a box that read the bytes
    // as Latin-1 would show two.
    EXPECT_EQ(box.text, QString::fromUtf8("Zugriff verweigert: \xc3\xa4\xe7\x9a\x84"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.parentless);
    EXPECT_TRUE(box.applicationModal);
}

}  // namespace
}  // namespace sorvane

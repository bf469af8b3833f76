// SPDX-License-Identifier: MIT
// A hotkey digit box: a drop-down list of the digits 0 to 9 that cannot be typed into, which
// hands the form the digit the user settles on, not every digit on the way there. Stepping
// through the closed list with the arrow keys, a typed digit or the wheel only changes what the
// box shows; the digit is taken when the user picks it in the opened list, presses Return, or
// moves the focus away. Otherwise three presses of Down would run the swap rule three times
// and move the other hotkeys' digits about behind the user's back.
#pragma once

#include <QComboBox>
#include <functional>

namespace sorvane {

class QtDigitBox final : public QComboBox {
public:
    explicit QtDigitBox(QWidget* parent);

    // Run when the user has chosen a digit (the box shows it).
    void setChosenHandler(std::function<void()> handler);
    // Shows a digit (-1 for none) that counts as already taken: the form's own choice.
    void showDigit(int index);
    // Takes the digit stepped to, if it is not the one taken last.
    void settle();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void choose();

    std::function<void()> chosen_;
    int taken_ = -1;
    bool stepping_ = false;
};

}  // namespace sorvane

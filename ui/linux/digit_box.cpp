// SPDX-License-Identifier: MIT
#include "ui/linux/digit_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <utility>

namespace sorvane {

QtDigitBox::QtDigitBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    for (char digit = '0'; digit <= '9'; ++digit) {
        addItem(QString(QChar::fromLatin1(digit)));
    }
    showDigit(-1);
    // `activated` comes for the user's own changes only, never for one made from code. A pick
    // in the opened list is a choice at once, as it always was; a step on the closed box
    // (which Qt reports the same way) waits for the user to settle.
    QObject::connect(this, &QComboBox::activated, this, [this] {
        if (!stepping_) {
            choose();
        }
    });
}

void QtDigitBox::setChosenHandler(std::function<void()> handler) {
    chosen_ = std::move(handler);
}

void QtDigitBox::showDigit(int index) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
    taken_ = currentIndex();
}

void QtDigitBox::settle() {
    if (currentIndex() != taken_) {
        choose();
    }
}

void QtDigitBox::choose() {
    taken_ = currentIndex();
    if (chosen_) {
        chosen_();
    }
}

void QtDigitBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        settle();
        event->ignore();  // nothing else in the window takes Return on a box
        return;
    }
    stepping_ = true;
    QComboBox::keyPressEvent(event);
    stepping_ = false;
}

void QtDigitBox::wheelEvent(QWheelEvent* event) {
    stepping_ = true;
    QComboBox::wheelEvent(event);
    stepping_ = false;
}

void QtDigitBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The box's own opened list takes the focus while the user is still choosing.
    if (event->reason() != Qt::PopupFocusReason) {
        settle();
    }
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "ui/linux/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "ui/linux/artwork.h"
#include "ui/linux/digit_box.h"
#include "ui/linux/focus_ring.h"
#include "ui/linux/window_accessibility.h"
#include "ui/window_layout.h"

namespace sorvane {

namespace {

QFont boldFont(int pixelSize) {
    // The face the window was drawn for; where it is missing the desktop's sans serif stands in.
    static const QString preferred = QStringLiteral("MS Sans Serif");
    static const bool havePreferred = QFontDatabase::families().contains(preferred);
    QFont font = QApplication::font();
    if (havePreferred) {
        font.setFamily(preferred);
    }
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// The controls have fixed sizes, made for a narrow face. Where the stand-in face is wider, a
// caption that would be cut off is drawn a little narrower instead, never smaller.
constexpr int kNarrowestStretch = 70;

void narrowToFit(QWidget* control, const QString& caption, int room) {
    QFont font = control->font();
    int stretch = 100;
    while (QFontMetrics(font).horizontalAdvance(caption) > room && stretch > kNarrowestStretch) {
        font.setStretch(--stretch);
    }
    if (stretch != 100) {
        control->setFont(font);
    }
}

template <typename Widget>
Widget* place(Widget* widget, const ControlPlace& where) {
    widget->setObjectName(QString::fromLatin1(where.name));
    widget->setGeometry(where.left, where.top, where.width, where.height);
    return widget;
}

// A button's caption keeps clear of its bevel.
constexpr int kButtonPadding = 8;

// A drop-down list of the digits 0 to 9 that cannot be typed into. It starts with no selection:
// the form picks the digit from the settings at start-up.
QComboBox* makeDigitBox(QWidget* parent, const ControlPlace& where) {
    auto* box = place(new QtDigitBox(parent), where);
    // A reader speaks a box's digit as its name (Qt gives a closed list no other on Linux), so
    // what it sets goes into the description: "2 combo box. Audio Switch hotkey digit". The
    // " ctrl + alt +" label is not made its label, which a reader would speak in the digit's
    // place.
    if (const char* description = where.control ? accessibleDescription(*where.control) : nullptr) {
        box->setAccessibleDescription(QString::fromLatin1(description));
    }
    return box;
}

QPlainTextEdit* makeMemo(QWidget* parent, const ControlPlace& where) {
    auto* memo = place(new QPlainTextEdit(parent), where);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFocusPolicy(Qt::ClickFocus);  // not reached with Tab
    return memo;
}

QWidget* makeControl(QWidget* parent, const ControlPlace& where) {
    const QString caption = QString::fromLatin1(where.caption ? where.caption : "");
    switch (where.kind) {
        case ControlKind::Button: {
            auto* button = place(new QPushButton(caption, parent), where);
            button->setFont(boldFont(fontPixels(where.font)));
            narrowToFit(button, button->text(), where.width - kButtonPadding);
            return button;
        }
        case ControlKind::Label: {
            auto* label = place(new QLabel(caption, parent), where);
            label->setFont(boldFont(fontPixels(where.font)));
            narrowToFit(label, label->text(), where.width);
            return label;
        }
        case ControlKind::DigitBox:
            return makeDigitBox(parent, where);
        case ControlKind::Field:
            return place(new QLineEdit(caption, parent), where);
        case ControlKind::Memo:
            return makeMemo(parent, where);
        case ControlKind::Group:
            return place(new QGroupBox(caption, parent), where);
    }
    return nullptr;
}

}  // namespace

QtMainWindow::QtMainWindow() {
    // Before any control exists: a control asked about while it is made keeps what it said.
    presentOnlyShownControls(this);
    setObjectName(QStringLiteral("USBHIDForm"));
    setWindowTitle(QStringLiteral("Sorvane"));
    // A title bar without close, minimise or maximise buttons: the window is put away with its
    // own Exit button, and the program lives on in the tray.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kClientWidth, kClientHeight);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(silver);
    setAutoFillBackground(true);
    setFont(boldFont(fontPixels(FontSize::Small)));
    setWindowIcon(onLineIcon());

    // Made in the table's order, which is the keyboard focus order: the first control to take
    // the focus when the window is shown is the first one in that order.
    QWidget* group = nullptr;
    QWidget* previousTabStop = nullptr;
    for (const ControlPlace& where : mainWindowLayout()) {
        QWidget* widget = makeControl(where.inGroup ? group : this, where);
        if (where.control) {
            setControl(*where.control, widget);
        }
        if (where.kind == ControlKind::Group) {
            group = widget;
        } else if (where.kind == ControlKind::Memo) {
            memo_ = static_cast<QPlainTextEdit*>(widget);
        }
        if (inTabOrder(where)) {
            if (previousTabStop) {
                setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        }
        // They keep their function for the form, but the user never sees them.
        if (where.hidden) {
            widget->hide();
        }
    }
    new QtFocusRing(this);
}

void QtMainWindow::setControl(Control which, QWidget* widget) {
    controls_[static_cast<std::size_t>(which)] = widget;
}

QWidget* QtMainWindow::control(Control which) const {
    return controls_[static_cast<std::size_t>(which)];
}

void QtMainWindow::setCloseRequestHandler(std::function<bool()> handler) {
    closeRequestHandler_ = std::move(handler);
}

void QtMainWindow::setEscapeHandler(std::function<void()> handler) {
    escapeHandler_ = std::move(handler);
}

void QtMainWindow::keyPressEvent(QKeyEvent* event) {
    // Only the keys on their own: Ctrl+Return or Shift+Escape mean something else to someone.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // A button lets Return pass to its window unless it is a dialog's default.
                if (auto* button = qobject_cast<QPushButton*>(focusWidget());
                    button && button->isEnabled()) {
                    button->click();
                    return;
                }
                break;
            case Qt::Key_Escape:
                if (escapeHandler_) {
                    escapeHandler_();
                    return;
                }
                break;
            default:
                break;
        }
    }
    QWidget::keyPressEvent(event);
}

void QtMainWindow::showCentred() {
    if (!isVisible()) {
        winId();  // the native window knows the frame's size, so the whole frame is centred
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
    // Only a close from outside (the window manager) is a request the form may refuse. A close
    // that the program makes itself, as when the application quits, goes ahead.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    if (closeRequestHandler_ && closeRequestHandler_()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace sorvane

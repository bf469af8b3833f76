// SPDX-License-Identifier: MIT
#include "ui/linux/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <iterator>
#include <tuple>
#include <utility>

#include "ui/linux/artwork.h"

namespace sorvane::qt {

namespace {

// Buttons and boxes use the smaller face; the labels and the Exit button the larger one.
constexpr int kSmallPixels = 11;
constexpr int kLargePixels = 13;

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
Widget* place(Widget* widget, const char* name, const QRect& area) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(area);
    return widget;
}

// A button's caption keeps clear of its bevel.
constexpr int kButtonPadding = 8;

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, QRect area,
                        int fontPixels = kSmallPixels) {
    auto* button = place(new QPushButton(QString::fromLatin1(caption), parent), name, area);
    button->setFont(boldFont(fontPixels));
    narrowToFit(button, button->text(), area.width() - kButtonPadding);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption, QRect area,
                  int fontPixels = kSmallPixels) {
    auto* label = place(new QLabel(QString::fromLatin1(caption), parent), name, area);
    label->setFont(boldFont(fontPixels));
    narrowToFit(label, label->text(), area.width());
    return label;
}

// A drop-down list of the digits 0 to 9 that cannot be typed into. It starts with no selection:
// the form picks the digit from the settings at start-up.
QComboBox* makeDigitBox(QWidget* parent, const char* name, QRect area) {
    auto* box = place(new QComboBox(parent), name, area);
    box->setEditable(false);
    for (char digit = '0'; digit <= '9'; ++digit) {
        box->addItem(QString(QChar::fromLatin1(digit)));
    }
    box->setCurrentIndex(-1);
    return box;
}

QLineEdit* makeByteField(QWidget* parent, const char* name, Control which, int left) {
    return place(new QLineEdit(QString::fromLatin1(startingText(which)), parent), name,
                 {left, 304, 49, 21});
}

}  // namespace

const char* startingText(Control control) {
    switch (control) {
        case Control::HIDStart:
            return "Start";
        case Control::Edit2:
            return "03";
        case Control::Edit3:
        case Control::Edit4:
        case Control::Edit5:
        case Control::Edit6:
            return "0";
        default:
            return nullptr;
    }
}

MainWindow::MainWindow() {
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
    setFont(boldFont(kSmallPixels));
    setWindowIcon(onLineIcon());

    buildVisibleControls();
    buildHiddenControls();
    buildDiagnosticPanel();
}

void MainWindow::buildVisibleControls() {
    // Made in keyboard focus order, so that the first control to take the focus when the window
    // is shown is the first one in that order.
    auto* exitButton = makeButton(this, "SettingExit", "Exit", {176, 122, 73, 21}, kLargePixels);
    auto* pc1Box = makeDigitBox(this, "PC1HotKeyBox", {176, 40, 73, 21});
    auto* pc2Box = makeDigitBox(this, "PC2HotKeyBox", {176, 71, 73, 21});
    auto* audioButton = makeButton(this, "Button_OTP", "Audio Switch", {3, 39, 90, 25});
    auto* allButton = makeButton(this, "Button_All", "All Switch", {3, 70, 90, 25});
    auto* kvmButton = makeButton(this, "Button_KVM", "KVM Switch", {3, 8, 91, 25});
    auto* kvmBox = makeDigitBox(this, "KVMHotKeyBox", {177, 8, 73, 21});

    QWidget* const order[] = {exitButton, pc1Box,    pc2Box, audioButton,
                              allButton,  kvmButton, kvmBox};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    for (auto [name, left, top] : {std::tuple{"Label12", 100, 12}, std::tuple{"Label3", 99, 43},
                                   std::tuple{"Label5", 99, 72}}) {
        makeLabel(this, name, " ctrl + alt +", {left, top, 71, 16}, kLargePixels);
    }

    setControl(Control::SettingExit, exitButton);
    setControl(Control::PC1HotKeyBox, pc1Box);
    setControl(Control::PC2HotKeyBox, pc2Box);
    setControl(Control::Button_OTP, audioButton);
    setControl(Control::Button_All, allButton);
    setControl(Control::Button_KVM, kvmButton);
    setControl(Control::KVMHotKeyBox, kvmBox);
}

void MainWindow::buildHiddenControls() {
    // Below and beside the client area, and hidden as well: they keep their function for the
    // form but the user never sees them.
    setControl(Control::Button3, makeButton(this, "Button3", "PC 3", {8, 199, 90, 25}));
    setControl(Control::Button4, makeButton(this, "Button4", "PC 4", {8, 230, 90, 25}));
    setControl(Control::PC3HotKeyBox, makeDigitBox(this, "PC3HotKeyBox", {181, 198, 73, 21}));
    setControl(Control::PC4HotKeyBox, makeDigitBox(this, "PC4HotKeyBox", {181, 229, 73, 21}));
    setControl(Control::HIDEcho, makeButton(this, "HIDEcho", "Get Echo", {182, 288, 75, 25}));
    for (const Control hidden : {Control::Button3, Control::Button4, Control::PC3HotKeyBox,
                                 Control::PC4HotKeyBox, Control::HIDEcho}) {
        control(hidden)->hide();
    }
}

void MainWindow::buildDiagnosticPanel() {
    auto* panel =
        place(new QGroupBox(QStringLiteral("SDK"), this), "GroupBox1", {296, 0, 357, 341});
    setControl(Control::GroupBox1, panel);
    makeLabel(panel, "Label1", "USB HID VID:0x2101 PID:0x0231", {16, 20, 162, 13});
    setControl(Control::HIDStart,
               makeButton(panel, "HIDStart", startingText(Control::HIDStart), {279, 9, 75, 25}));

    memo_ = place(new QPlainTextEdit(panel), "Memo1", {4, 40, 349, 258});
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setFocusPolicy(Qt::ClickFocus);  // not reached with Tab

    int left = 4;
    for (auto [which, name] :
         {std::pair{Control::Edit2, "Edit2"}, std::pair{Control::Edit3, "Edit3"},
          std::pair{Control::Edit4, "Edit4"}, std::pair{Control::Edit5, "Edit5"},
          std::pair{Control::Edit6, "Edit6"}}) {
        setControl(which, makeByteField(panel, name, which, left));
        left += 52;
    }
    makeLabel(panel, "Label2", "(Dec)", {264, 312, 26, 13});
    setControl(Control::HIDWrite, makeButton(panel, "HIDWrite", "Write", {292, 304, 61, 25}));
    panel->hide();
}

void MainWindow::setControl(Control which, QWidget* widget) {
    controls_[static_cast<std::size_t>(which)] = widget;
}

QWidget* MainWindow::control(Control which) const {
    return controls_[static_cast<std::size_t>(which)];
}

void MainWindow::setCloseRequestHandler(std::function<bool()> handler) {
    closeRequestHandler_ = std::move(handler);
}

void MainWindow::showCentred() {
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

void MainWindow::closeEvent(QCloseEvent* event) {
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

}  // namespace sorvane::qt

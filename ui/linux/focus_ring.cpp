// SPDX-License-Identifier: MIT
#include "ui/linux/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <cmath>

namespace sorvane {

namespace {

// Undoes the sRGB curve on each channel, then weights the three; the weights add up to 1, so black
// gives 0 and white gives 1.
double relativeLuminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

}  // namespace

QtFocusRing::QtFocusRing(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("FocusRing"));
    // The ring's rectangle covers the whole control and lies above it, so clicks have to pass
    // through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this](QWidget*, QWidget* now) { follow(now); });
}

QColor QtFocusRing::colourOn(const QColor& ground) {
    // Black has the higher contrast on any ground brighter than this luminance, white below.
    constexpr double kEvenContrast = 0.179;
    // The silver ground 0xC0C0C0 has a luminance of about 0.53, so its ring is black.
    return relativeLuminance(ground) > kEvenContrast ? QColor(Qt::black) : QColor(Qt::white);
}

// Moves the event filter from the old control to the new one. With the focus nowhere, on the
// window itself or in another window, no target is left and place() hides the ring.
void QtFocusRing::follow(QWidget* focused) {
    if (target_) {
        target_->removeEventFilter(this);
    }
    target_ = nullptr;
    QWidget* window = parentWidget();
    if (focused && focused != window && focused->window() == window) {
        target_ = focused;
        target_->installEventFilter(this);
    }
    place();
}

void QtFocusRing::place() {
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    const int outset = kGap + kWidth;
    // The control may sit inside a group box, so its position is mapped to the window, the ring's
    // own parent.
    const QRect around(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size());
    // With an outset of 3, a 40 by 20 control at (10, 10) gets a 46 by 26 ring at (7, 7).
    setGeometry(around.adjusted(-outset, -outset, outset, outset));
    raise();
    show();
    update();
}

bool QtFocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                place();
                break;
            default:
                break;
        }
    }
    // The control still receives the event; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

void QtFocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor ring = colourOn(parentWidget()->palette().color(QPalette::Window));
    const QRect outer = rect();
    // Four bands, so that nothing inside the ring is painted over.
    painter.fillRect(outer.left(), outer.top(), outer.width(), kWidth, ring);
    // QRect::bottom() is the last row inside, hence the + 1: at height 26 it is 25, and the band
    // fills rows 24 and 25.
    painter.fillRect(outer.left(), outer.bottom() - kWidth + 1, outer.width(), kWidth, ring);
    painter.fillRect(outer.left(), outer.top(), kWidth, outer.height(), ring);
    painter.fillRect(outer.right() - kWidth + 1, outer.top(), kWidth, outer.height(), ring);
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The focus indicator of the main window: a ring two pixels wide, one pixel clear of the
// focused control, in black or white, whichever stands out more from the window's ground. The
// style's own sign of focus is a one-pixel border in a shade close to the unfocused one, and it
// shows only once a key has been pressed; this ring is there from the moment the window opens.
#pragma once

#include <QPointer>
#include <QWidget>

namespace sorvane {

class QtFocusRing final : public QWidget {
public:
    explicit QtFocusRing(QWidget* window);

    // The colour of the ring on a ground of this colour.
    static QColor colourOn(const QColor& ground);
    // Pixels between a control's edge and the ring, and the ring's width.
    static constexpr int kGap = 1;
    static constexpr int kWidth = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focused);
    void place();

    QPointer<QWidget> target_;
};

}  // namespace sorvane

// SPDX-License-Identifier: MIT
// The notification-area icon: always shown, with the on-line or off-line picture, the tooltip
// "Sorvane" and the menu "Setting" / "Exit". It only draws; the view connects its clicks.
#pragma once

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace sorvane {

class QtTrayIcon final {
public:
    QtTrayIcon();
    QtTrayIcon(const QtTrayIcon&) = delete;
    QtTrayIcon& operator=(const QtTrayIcon&) = delete;

    // 0 shows the on-line picture, 1 the off-line one; other indexes change nothing.
    void setImage(int index);
    int image() const { return image_; }

    QSystemTrayIcon& icon() { return icon_; }
    QMenu& menu() { return menu_; }
    QAction& settingItem() { return *setting_; }
    QAction& exitItem() { return *exit_; }

private:
    QIcon onLine_;
    QIcon offLine_;
    QIcon notPermitted_;
    QMenu menu_;
    QAction* setting_;
    QAction* exit_;
    QSystemTrayIcon icon_;
    int image_ = -1;
};

}  // namespace sorvane

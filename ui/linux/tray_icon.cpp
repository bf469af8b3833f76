// SPDX-License-Identifier: MIT
#include "ui/linux/tray_icon.h"

#include "ui/linux/artwork.h"
#include "ui/view.h"

namespace sorvane {

QtTrayIcon::QtTrayIcon()
    : offLine_(offLineIcon()),
      setting_(menu_.addAction(QStringLiteral("Setting"))),
      exit_(menu_.addAction(QStringLiteral("Exit"))) {
    menu_.setObjectName(QStringLiteral("PopupMenu1"));
    setting_->setObjectName(QStringLiteral("Setting1"));
    exit_->setObjectName(QStringLiteral("exit1"));
    icon_.setObjectName(QStringLiteral("TrayIcon1"));
    icon_.setToolTip(QStringLiteral("Sorvane"));
    icon_.setContextMenu(&menu_);
    // A tray icon needs a picture before it is shown; the form picks the real one at start-up.
    setImage(kTrayOffLine);
    icon_.show();
}

void QtTrayIcon::setImage(int index) {
    // The search shows the off-line image on every tick. Setting an icon again, even the
    // same one, repaints it and talks to the X server, which would wake the program and the
    // tray host every two seconds for nothing.
    if ((index != kTrayOnLine && index != kTrayOffLine && index != kTrayNotPermitted) ||
        index == image_) {
        return;
    }
    image_ = index;
    // Made when first shown: start-up needs only the grey one.
    if (index == kTrayOnLine && onLine_.isNull()) {
        onLine_ = onLineIcon();
    }
    if (index == kTrayNotPermitted && notPermitted_.isNull()) {
        notPermitted_ = notPermittedIcon();
    }
    icon_.setIcon(index == kTrayOnLine    ? onLine_
                  : index == kTrayOffLine ? offLine_
                                          : notPermitted_);
}

}  // namespace sorvane

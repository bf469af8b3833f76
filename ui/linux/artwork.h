// SPDX-License-Identifier: MIT
// The program's picture, drawn from the SVG that is also the desktop icon: one icon in full
// colour for the tray while the switch is on line, and the same picture greyed while it is not.
#pragma once

#include <QIcon>
#include <QImage>

namespace sorvane {

// Pixel sizes rendered into each icon: the tray sizes of the usual panels and the window sizes.
inline constexpr int kArtworkSizes[] = {16, 22, 24, 32, 48, 64};

// The picture at size x size pixels, transparent around it, for one of kArtworkSizes (rendered
// at build time); a null image for any other size.
QImage renderArtwork(int size);

// The same image in grey, lighter and a bit transparent: the look of "off line".
QImage greyedImage(const QImage& image);

// The greyed image with a badge: the switch is there, but this user may not open it.
QImage notPermittedImage(const QImage& image);

QIcon onLineIcon();
QIcon offLineIcon();
QIcon notPermittedIcon();

}  // namespace sorvane

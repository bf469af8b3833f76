// SPDX-License-Identifier: MIT
// Renders the program's SVG artwork into the fixed-size PNG icons that icon themes hold.
#pragma once

#include <QImage>
#include <QString>

namespace sorvane {

// The largest icon the renderer makes; icon themes stop at 512.
inline constexpr int kMaxIconSize = 1024;

// Renders the SVG file into a square image of size x size pixels on a transparent ground,
// keeping the picture's proportions and centring it. On failure returns a null image and
// says why in `error`.
QImage renderIcon(const QString& svgPath, int size, QString& error);

// Renders the icon and writes it to `pngPath` as PNG, creating the folders on the way. The
// file is replaced whole or not at all, so a failed run never leaves a broken icon that a
// build would take as up to date. On failure returns false and says why in `error`.
bool writeIconPng(const QString& svgPath, int size, const QString& pngPath, QString& error);

}  // namespace sorvane

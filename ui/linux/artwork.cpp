// SPDX-License-Identifier: MIT
#include "ui/linux/artwork.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace sorvane::qt {

namespace {

// Rendered from packaging/sorvane.svg at build time and built into the library, one image
// per size in kArtworkSizes.
QString artworkResource(int size) {
    return QStringLiteral(":/sorvane/sorvane-%1.png").arg(size);
}

QIcon iconFrom(QImage (*transform)(const QImage&)) {
    QIcon icon;
    for (const int size : kArtworkSizes) {
        const QImage image = renderArtwork(size);
        icon.addPixmap(QPixmap::fromImage(transform ? transform(image) : image));
    }
    return icon;
}

}  // namespace

QImage renderArtwork(int size) {
    // PNG only, read by Qt's own reader: a reader left to guess would first load every image
    // format plugin (SVG, JPEG, GIF, ICO and the libraries behind them) to ask each one.
    QImageReader reader(artworkResource(size), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage greyedImage(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = line[x];
            // Grey, a quarter of the way to white: the dark frame stays dark enough to read on
            // a light panel, the light rim round it on a dark one. Fully opaque, or the icon
            // would fade into a light panel.
            const int level = 64 + qGray(pixel) * 3 / 4;
            line[x] = qRgba(level, level, level, qAlpha(pixel));
        }
    }
    return grey;
}

QIcon onLineIcon() {
    return iconFrom(nullptr);
}

QIcon offLineIcon() {
    return iconFrom(&greyedImage);
}

}  // namespace sorvane::qt

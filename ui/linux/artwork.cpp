// SPDX-License-Identifier: MIT
#include "ui/linux/artwork.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QString>

namespace sorvane {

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

QImage notPermittedImage(const QImage& image) {
    QImage badged = greyedImage(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An amber disc with an exclamation mark in the lower right quarter: something the user
    // can fix, distinct from the plain grey of "no switch".
    const qreal size = badged.width();
    const QRectF disc(size * 0.48, size * 0.48, size * 0.5, size * 0.5);
    QPainter painter(&badged);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x28, 0x00), qMax(1.0, size / 32)));
    painter.setBrush(QColor(0xF0, 0xA0, 0x00));
    painter.drawEllipse(disc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x14, 0x00));
    const qreal bar = disc.width() * 0.16;
    const qreal x = disc.center().x() - bar / 2;
    painter.drawRect(QRectF(x, disc.top() + disc.height() * 0.18, bar, disc.height() * 0.42));
    painter.drawRect(QRectF(x, disc.top() + disc.height() * 0.68, bar, bar));
    painter.end();
    return badged;
}

QIcon onLineIcon() {
    return iconFrom(nullptr);
}

QIcon offLineIcon() {
    return iconFrom(&greyedImage);
}

QIcon notPermittedIcon() {
    return iconFrom(&notPermittedImage);
}

}  // namespace sorvane

// SPDX-License-Identifier: MIT
#include "packaging/icon_render.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

namespace sorvane {

// Draws an SVG into a square image held in memory, and saves such an image as a PNG. The writer
// calls the renderer first, so a bad size or an unreadable picture ends the run before any folder
// or file is touched, with the renderer's `error` passed on unchanged.
QImage renderIcon(const QString& svgPath, int size, QString& error) {
    if (size < 1 || size > kMaxIconSize) {
        error = QStringLiteral("icon size %1 is outside 1 to %2").arg(size).arg(kMaxIconSize);
        return {};
    }
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        error = QStringLiteral("%1 cannot be read as an SVG picture").arg(svgPath);
        return {};
    }
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this the ground around the picture would be
    // garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    // PNG stores straight alpha: convert once here rather than leave it to the writer.
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool writeIconPng(const QString& svgPath, int size, const QString& pngPath, QString& error) {
    const QImage image = renderIcon(svgPath, size, error);
    if (image.isNull()) {
        return false;
    }
    const QString folder = QFileInfo(pngPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    QSaveFile file(pngPath);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1: %2").arg(pngPath, file.errorString());
        return false;
    }
    // Only commit() moves the finished temporary file onto `pngPath`; if the save fails, commit()
    // is skipped and the QSaveFile destructor discards what was written.
    if (!image.save(&file, "PNG") || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(pngPath, file.errorString());
        return false;
    }
    return true;
}

}  // namespace sorvane

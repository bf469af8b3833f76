// SPDX-License-Identifier: MIT
// sorvane_render_icon SVG SIZE PNG: the build-time tool that makes the PNG icons of the icon
// theme from the SVG artwork. Run it with QT_QPA_PLATFORM=offscreen: it needs no display.
#include <QGuiApplication>
#include <QString>

#include <cstdio>

#include "packaging/icon_render.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sorvane_render_icon SVG SIZE PNG\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    bool isNumber = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);
    if (!isNumber) {
        std::fprintf(stderr, "sorvane_render_icon: the size \"%s\" is not a number\n", argv[2]);
        return 2;
    }
    QString error;
    if (!sorvane::writeIconPng(QString::fromLocal8Bit(argv[1]), size,
                               QString::fromLocal8Bit(argv[3]), error)) {
        std::fprintf(stderr, "sorvane_render_icon: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

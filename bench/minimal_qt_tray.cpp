// SPDX-License-Identifier: MIT
// Reference for memory, start-up and idle: the least a Qt 6 widgets program with one tray
// icon can be. A 16 x 16 picture filled with one colour, shown in the tray, and the loop.
// Given a node, it also writes the 5-byte "switch all" report there on each click: what Qt's
// own way from a click to a handler costs, for click to wire.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap picture(16, 16);
    picture.fill(QColor(0x33, 0x66, 0xCC));
    QSystemTrayIcon icon{QIcon(picture)};
    icon.show();
    const int node = argc > 1 ? ::open(argv[1], O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    QObject::connect(&icon, &QSystemTrayIcon::activated, [node](auto reason) {
        static const unsigned char report[5] = {0x03, 0x5C, 0x04, 0x00, 0x00};
        if (node >= 0 && reason == QSystemTrayIcon::Trigger &&
            ::write(node, report, sizeof report) != sizeof report) {
            QApplication::exit(1);
        }
    });
    return QApplication::exec();
}

// Reference for memory, start-up and idle: the least a Qt 6 widgets program with one tray
// icon can be. A 16 x 16 picture filled with one colour, shown in the tray, and the loop.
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
    return QApplication::exec();
}

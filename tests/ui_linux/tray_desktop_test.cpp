// SPDX-License-Identifier: MIT
// The tray icon and the window on a real X server with a real tray host: the icon docks, turns
// from grey to colour when the switch connects, and takes the user's clicks; the window is
// shown at its size and refuses the window manager's close.
//
// With SORVANE_SCREENSHOT_DIR set, the screenshots are also saved there as PNG files.
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "pixel_checks.h"
#include "tray_host.h"
#include "ui/window_layout.h"
#include "view_fixture.h"

namespace sorvane::test {
namespace {

constexpr int kWaitMs = 20000;

// Where the icon sits once the tray host has stopped moving it (the same place for a second),
// or an empty rectangle when it never docks.
QRect waitForDockedIcon(const QSystemTrayIcon& icon) {
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer unchanged;
    QRect last;
    while (waited.elapsed() < kWaitMs) {
        QTest::qWait(50);
        const QRect now = icon.geometry();
        if (now.isEmpty() || now != last) {
            last = now;
            unchanged.restart();
        } else if (unchanged.elapsed() >= 1000) {
            return now;
        }
    }
    return {};
}

QImage grabScreen(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

void saveScreenshot(const QImage& image, const char* name) {
    const QString folder = qEnvironmentVariable("SORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name))) << name;
}

// Pixels that differ from the panel's background (its top left pixel).
int drawnPixels(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) != background ? 1 : 0;
        }
    }
    return count;
}

void clickAt(const QPoint& where, int button) {
    const int status = QProcess::execute(
        QStringLiteral("xdotool"), {"mousemove", QString::number(where.x()),
                                    QString::number(where.y()), "click", QString::number(button)});
    ASSERT_EQ(status, 0) << "xdotool failed";
}

// What a window manager sends when the user closes a window: WM_DELETE_WINDOW.
void sendWindowManagerClose(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

class CloseEventSpy : public QObject {
public:
    int closes = 0;
    bool lastSpontaneous = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            ++closes;
            lastSpontaneous = event->spontaneous();
        }
        return false;
    }
};

class DesktopTest : public ViewTest {
protected:
    TrayHost trayHost;
};

TEST_F(DesktopTest, TrayIconDocksTurnsFromGreyToColourOnConnectionAndTakesClicks) {
    startUp();
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kWaitMs));
    const QRect icon = waitForDockedIcon(view.trayIcon());
    ASSERT_FALSE(icon.isEmpty()) << "the icon never docked";

    const QImage offLine = grabScreen(icon);
    EXPECT_GT(drawnPixels(offLine), icon.width() * icon.height() / 4) << "a picture is drawn";
    EXPECT_EQ(colouredPixels(offLine), 0) << "grey while no switch is open";
    saveScreenshot(offLine, "tray-offline.png");

    // Plugged in, but this user may not open it: the grey picture wears a coloured badge.
    hid.interfaces = {{kSwitchPath}};
    hid.allOpensFail = true;
    hid.openFailure = HidOpenError::NotPermitted;
    form.FingHIDTimerTimer();
    ASSERT_EQ(view.trayImage(), kTrayNotPermitted);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colouredPixels(grabScreen(icon)) > 0; }, kWaitMs))
        << "the badge is shown";
    saveScreenshot(grabScreen(icon), "tray-notpermitted.png");

    hid.allOpensFail = false;
    form.FingHIDTimerTimer();
    ASSERT_EQ(view.trayImage(), kTrayOnLine);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return colouredPixels(grabScreen(icon)) > icon.width() * icon.height() / 8; },
        kWaitMs))
        << "the icon turns to colour once the switch is open";
    saveScreenshot(grabScreen(icon), "tray-online.png");

    // Pointing at the icon shows its tooltip, the switch's state on its first line.
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(icon.center().x()),
                                                  QString::number(icon.center().y())});
    QLabel* tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->inherits("QTipLabel") && widget->isVisible()) {
                    tip = qobject_cast<QLabel*>(widget);
                }
            }
            return tip != nullptr;
        },
        kWaitMs))
        << "no tooltip";
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->text().startsWith(QStringLiteral("Sorvane: switch connected\nCtrl+Alt+1: ")))
        << tip->text().toStdString();
    QTest::qWait(300);  // the tooltip fades in
    saveScreenshot(grabScreen(icon.united(tip->frameGeometry()).adjusted(-4, -4, 4, 4)),
                   "tray-tooltip.png");

    // A left click on the icon switches everything.
    hid.writes.clear();
    clickAt(icon.center(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hid.writes.empty(); }, kWaitMs));
    EXPECT_EQ(hid.writes[0], (Bytes{0x03, 0x5C, 0x04, 0x00, 0x00}));

    // A right click opens the menu; its "Setting" shows the window.
    clickAt(icon.center(), 3);
    QMenu& menu = view.trayMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, kWaitMs));
    const QRect setting = menu.actionGeometry(menu.actions().at(0));
    clickAt(menu.mapToGlobal(setting.center()), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.window().isVisible(); }, kWaitMs));
    EXPECT_EQ(hid.writes.size(), 1u) << "the menu is no switch command";
}

TEST_F(DesktopTest, ShownWindowHasItsClientSizeOnScreenAndRefusesTheWindowManagersClose) {
    {
        std::ofstream settings(folder.path() / "sorvane.INI");
        settings << "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n";
    }
    startUp();
    view.trayMenu().actions().at(0)->trigger();  // Setting
    QWidget& window = view.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Grabbed from the X server, once the first paint has reached it: the silver background.
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
            return shot.pixelColor(1, shot.height() - 2) == QColor(0xC0, 0xC0, 0xC0);
        },
        kWaitMs));
    EXPECT_EQ(shot.size(), QSize(kClientWidth, kClientHeight));
    saveScreenshot(shot, "window.png");

    CloseEventSpy spy;
    window.installEventFilter(&spy);
    sendWindowManagerClose(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.closes == 1; }, kWaitMs));
    EXPECT_TRUE(spy.lastSpontaneous);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(view.quitRequested());
}

}  // namespace
}  // namespace sorvane::test

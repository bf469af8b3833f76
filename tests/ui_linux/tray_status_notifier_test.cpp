// SPDX-License-Identifier: MIT
// The tray icon where the desktop shows StatusNotifierItems instead of an XEmbed tray (KDE,
// GNOME with the AppIndicator extension, most Wayland desktops): a fake watcher on a private
// session bus says a host is there, and the test reads the item over D-Bus the way a panel
// does: it registers, shows the off-line then the on-line picture and the tooltip, its
// Activate switches everything, and its menu's "Setting" shows the window.
//
// Runs on a private Xvfb with no XEmbed tray host, so only the D-Bus item can show the icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <sstream>

#include "pixel_checks.h"
#include "tests/support/private_bus.h"
#include "tests/support/xvfb_server.h"
#include "ui/linux/artwork.h"
#include "ui_test_environment.h"
#include "view_fixture.h"

namespace sorvane::test {
namespace {

constexpr int kWaitMs = 20000;

PrivateBus* theBus = nullptr;
std::string watcherOutput;  // the fake watcher's stdout

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The item services the watcher has taken, oldest first.
std::vector<std::string> registeredItems() {
    std::vector<std::string> items;
    std::istringstream lines(readWholeFile(watcherOutput));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("item ", 0) == 0) {
            items.push_back(line.substr(5, line.find(' ', 5) - 5));
        }
    }
    return items;
}

// The largest picture of an a(iiay) list: width, height, ARGB32 in network byte order.
QImage largestImage(const QDBusArgument& list) {
    QImage largest;
    list.beginArray();
    while (!list.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        list.beginStructure();
        list >> width >> height >> bytes;
        list.endStructure();
        if (width <= largest.width() || bytes.size() != qsizetype{width} * height * 4) {
            continue;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) +
                                (qsizetype{y} * width + x) * 4;
                image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
            }
        }
        largest = image;
    }
    list.endArray();
    return largest;
}

// Counted before the view (and its icon) is made: items of earlier tests stay listed by the
// watcher, and this test's icon is the next one.
struct ItemsBefore {
    const std::size_t itemsBefore = registeredItems().size();
};

// A panel's view of the item: a connection of its own to the private bus. The item lives in
// this very thread, so every call lets the event loop run while it waits for the answer.
class PanelTest : public ItemsBefore, public ViewTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return registeredItems().size() > itemsBefore; }, kWaitMs))
            << "the tray icon did not register as a StatusNotifierItem";
        service = QString::fromStdString(registeredItems().back());
    }
    ~PanelTest() override { QDBusConnection::disconnectFromBus(QStringLiteral("panel")); }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        const QDBusMessage answer = panel.call(message, QDBus::BlockWithGui);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << answer.errorMessage().toStdString();
        return answer;
    }
    QVariant property(const char* name) {
        const QDBusMessage answer =
            call(kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {kItemInterface, QString::fromLatin1(name)});
        return qvariant_cast<QDBusVariant>(answer.arguments().value(0)).variant();
    }
    QImage iconPixmap() {
        return largestImage(qvariant_cast<QDBusArgument>(property("IconPixmap")));
    }
    QString toolTipTitle() {
        const auto toolTip = qvariant_cast<QDBusArgument>(property("ToolTip"));
        QString iconName;
        QString title;
        QString description;
        toolTip.beginStructure();
        toolTip >> iconName;
        largestImage(toolTip);
        toolTip >> title >> description;
        toolTip.endStructure();
        return title;
    }
    // The menu's item ids by label, read from its dbusmenu layout.
    std::map<QString, int> menuItems(const QString& menuPath) {
        const QDBusMessage answer = call(menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                         QStringLiteral("GetLayout"), {0, -1, QStringList()});
        std::map<QString, int> items;
        readLayout(qvariant_cast<QDBusArgument>(answer.arguments().value(1)), items);
        return items;
    }
    static void readLayout(const QDBusArgument& node, std::map<QString, int>& items) {
        int id = 0;
        QVariantMap properties;
        node.beginStructure();
        node >> id >> properties;
        if (properties.contains(QStringLiteral("label"))) {
            items[properties.value(QStringLiteral("label")).toString()] = id;
        }
        node.beginArray();
        while (!node.atEnd()) {
            QDBusVariant child;
            node >> child;
            readLayout(qvariant_cast<QDBusArgument>(child.variant()), items);
        }
        node.endArray();
        node.endStructure();
    }

    QDBusConnection panel =
        QDBusConnection::connectToBus(QString::fromStdString(theBus->address()), "panel");
    QString service;
};

TEST_F(PanelTest, ShowsTheOffLineThenTheOnLinePictureWithItsToolTip) {
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "the D-Bus host counts as a tray";
    startUp();
    // The same text as the XEmbed icon's: the state first, then the hotkeys.
    EXPECT_EQ(toolTipTitle(), view.trayIcon().toolTip());
    EXPECT_TRUE(toolTipTitle().startsWith(QStringLiteral("Sorvane: no switch found\nCtrl+Alt+1: ")))
        << toolTipTitle().toStdString();
    // No theme icon to name: the panel draws the pixels it is given.
    EXPECT_EQ(property("IconName").toString(), QString());
    const QImage offLine = iconPixmap();
    ASSERT_FALSE(offLine.isNull());
    EXPECT_EQ(colouredPixels(offLine), 0) << "grey while no switch is open";
    EXPECT_EQ(
        offLine,
        offLineIcon().pixmap(offLine.size()).toImage().convertToFormat(QImage::Format_ARGB32));

    hid.interfaces = {{kSwitchPath}};
    form.FingHIDTimerTimer();
    ASSERT_EQ(view.trayImage(), kTrayOnLine);
    QImage onLine;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            onLine = iconPixmap();
            return colouredPixels(onLine) > onLine.width() * onLine.height() / 8;
        },
        kWaitMs))
        << "the picture turns to colour once the switch is open";
    EXPECT_EQ(onLine,
              onLineIcon().pixmap(onLine.size()).toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(PanelTest, ActivateSwitchesEverythingAndTheMenuShowsTheWindow) {
    startUpWithSwitch();
    call(kItemPath, kItemInterface, QStringLiteral("Activate"), {0, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hid.writes.empty(); }, kWaitMs));
    EXPECT_EQ(hid.writes, std::vector<Bytes>{(Bytes{0x03, 0x5C, 0x04, 0x00, 0x00})});

    const QString menuPath = qvariant_cast<QDBusObjectPath>(property("Menu")).path();
    const std::map<QString, int> items = menuItems(menuPath);
    ASSERT_TRUE(items.contains(QStringLiteral("Setting")) && items.contains(QStringLiteral("Exit")))
        << "menu items: " << items.size();
    call(menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
         {items.at(QStringLiteral("Setting")), QStringLiteral("clicked"),
          QVariant::fromValue(QDBusVariant(0)), 0U});
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.window().isVisible(); }, kWaitMs));
    EXPECT_EQ(hid.writes.size(), 1U) << "the menu is no switch command";
    EXPECT_FALSE(view.quitRequested());
}

}  // namespace
}  // namespace sorvane::test

int main(int argc, char** argv) {
    using namespace sorvane::test;
    ::testing::InitGoogleTest(&argc, argv);
    if (!dbusDaemonInstalled()) {
        std::fprintf(stderr, "dbus-daemon is not installed\n");
        return 1;
    }
    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<PrivateBus> bus;
    ScratchFolder folder;
    try {
        xvfb = std::make_unique<XvfbServer>();
        bus = std::make_unique<PrivateBus>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot run the tests: %s\n", error.what());
        return 1;
    }
    theBus = bus.get();
    watcherOutput = folder / "watcher.out";
    bus->start({FAKE_WATCHER}, watcherOutput, folder / "watcher.err");
    if (!waitForLine(watcherOutput, "ready")) {
        std::fprintf(stderr, "the fake watcher did not start: %s\n",
                     readWholeFile(folder / "watcher.err").c_str());
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb->display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    prepareQtEnvironment();
    // After the dead bus that the XEmbed tests use: the private one, with the watcher on it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(bus->address()));
    int result = 0;
    {
        QApplication app(argc, argv);
        configureApplication();
        result = RUN_ALL_TESTS();
    }
    return result;
}

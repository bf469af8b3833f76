// SPDX-License-Identifier: MIT
// The tray icon and its menu as the view sets them up, and the two pictures drawn from the
// program's SVG.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

#include <cstdint>
#include <vector>

#include "pixel_checks.h"
#include "tests/support/icon_contrast.h"
#include "ui/linux/artwork.h"
#include "view_fixture.h"

namespace sorvane::test {
namespace {

// Checks the tray icon through the view and the picture functions on their own. The view's tests
// feed the fake HID device, run the search timer by hand and compare the icon now shown with the
// one the artwork functions return. For that, both icons are rendered at one size and converted to
// one pixel format, so that only the picture decides. The artwork tests need no view: they render
// the SVG at several sizes and examine single pixels for colour, transparency and outline.
bool sameImage(const QIcon& a, const QIcon& b, int size) {
    return a.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32) ==
           b.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

using TrayIconTest = ViewTest;

// startUp() is not called, so this is the state before any device search, with a tooltip that has
// no switch state in it yet.
TEST_F(TrayIconTest, IsShownWithTooltipAndTheMenuSettingThenExit) {
    QSystemTrayIcon& tray = view.trayIcon();
    EXPECT_TRUE(tray.isVisible());
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Sorvane"));
    EXPECT_EQ(tray.objectName(), QStringLiteral("TrayIcon1"));
    EXPECT_EQ(tray.contextMenu(), &view.trayMenu());
    EXPECT_EQ(view.trayMenu().objectName(), QStringLiteral("PopupMenu1"));
    const QList<QAction*> items = view.trayMenu().actions();
    // The size is asserted before indexing. The order matters beyond this test, since the desktop
    // tests reach "Setting" as action 0.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Setting"));
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("Setting1"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Exit"));
    EXPECT_EQ(items[1]->objectName(), QStringLiteral("exit1"));
}

TEST_F(TrayIconTest, ShowsTheGreyPictureUntilTheSwitchIsOpenThenTheColourOne) {
    startUp();
    EXPECT_EQ(view.trayImage(), kTrayOffLine);
    EXPECT_TRUE(sameImage(view.trayIcon().icon(), offLineIcon(), 22));

    // The switch is noticed only when the timer's handler runs, so the test calls it directly.
    hid.interfaces = {{kSwitchPath}};
    form.FingHIDTimerTimer();
    EXPECT_EQ(view.trayImage(), kTrayOnLine);
    EXPECT_TRUE(sameImage(view.trayIcon().icon(), onLineIcon(), 22));

    // Not an image of the list, on purpose: nothing changes.
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange)
    view.setTrayImage(static_cast<TrayImage>(7));
    EXPECT_EQ(view.trayImage(), kTrayOnLine);
}

TEST_F(TrayIconTest, ASwitchThisUserMayNotOpenShowsTheGreyPictureWithABadge) {
    startUp();
    hid.interfaces = {{kSwitchPath}};
    // The path is still listed but every open is refused, which must look different from having no
    // switch at all.
    hid.allOpensFail = true;
    hid.openFailure = HidOpenError::NotPermitted;
    form.FingHIDTimerTimer();
    EXPECT_EQ(view.trayImage(), kTrayNotPermitted);
    EXPECT_TRUE(sameImage(view.trayIcon().icon(), notPermittedIcon(), 22));
    // Without this check, a badge lost at 22 pixels would go unnoticed.
    EXPECT_FALSE(sameImage(view.trayIcon().icon(), offLineIcon(), 22));
    // Only the beginning is compared, as more lines may follow the state.
    EXPECT_TRUE(view.trayIcon().toolTip().startsWith(
        QStringLiteral("Sorvane: switch found, but this user may not open it")))
        << view.trayIcon().toolTip().toStdString();
    for (const int size : {16, 64}) {
        SCOPED_TRACE(size);
        const QImage badged =
            notPermittedImage(renderArtwork(size)).convertToFormat(QImage::Format_ARGB32);
        EXPECT_GT(colouredPixels(badged), 0) << "the badge is in colour";
        // The top two fifths, by whole-number division: 6 rows of 16, or 25 rows of 64.
        EXPECT_EQ(colouredPixels(badged.copy(0, 0, size, size * 2 / 5)), 0)
            << "above the badge the picture stays grey";
    }
}

TEST(ArtworkTest, IconsHoldEverySizeAndTheOffLineOneIsGreyAndLighter) {
    for (const QIcon& icon : {onLineIcon(), offLineIcon()}) {
        QList<QSize> sizes = icon.availableSizes();
        for (const int size : {16, 22, 24, 32, 48, 64}) {
            EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        }
    }
    for (const int size : {16, 64}) {
        SCOPED_TRACE(size);
        const QImage colour = renderArtwork(size).convertToFormat(QImage::Format_ARGB32);
        const QImage grey = greyedImage(colour);
        // More than an eighth of the square: over 32 pixels at size 16 and over 512 at size 64.
        EXPECT_GT(colouredPixels(colour), size * size / 8) << "the on-line picture is in colour";
        EXPECT_EQ(colouredPixels(grey), 0);
        int visible = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb before = colour.pixel(x, y);
                const QRgb after = grey.pixel(x, y);
                // A fully transparent pixel has no visible colour, so it only has to stay
                // transparent and is left out of the count.
                if (qAlpha(before) == 0) {
                    EXPECT_EQ(qAlpha(after), 0);
                    continue;
                }
                ++visible;
                EXPECT_TRUE(qRed(after) == qGreen(after) && qGreen(after) == qBlue(after));
                // Grey may be lighter than the original's own grey value but never darker;
                // transparency is kept, so soft edges stay as they were.
                EXPECT_GE(qRed(after), qGray(before));
                EXPECT_EQ(qAlpha(after), qAlpha(before));
            }
        }
        // More than a third: over 85 of 256 pixels at size 16, over 1365 of 4096 at size 64.
        EXPECT_GT(visible, size * size / 3) << "the picture fills its square";
    }
}

// Panels are light or dark: both pictures keep their outline on either.
TEST(ArtworkTest, BothPicturesReadOnLightAndDarkPanels) {
    for (const int size : {16, 22, 32}) {
        const QImage colour = renderArtwork(size).convertToFormat(QImage::Format_ARGB32);
        const QImage grey = greyedImage(colour);
        for (const QImage* image : {&colour, &grey}) {
            // Filled row by row, so the pixel at x, y has the index y * size + x.
            std::vector<std::uint32_t> pixels;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    pixels.push_back(image->pixel(x, y));
                }
            }
            for (const std::uint32_t panel : {0xF3F3F3u, 0x202020u}) {
                // The last argument grows with the picture, by whole-number division: 2 at sizes
                // 16 and 22, 3 at size 32.
                EXPECT_EQ(outlineShortfall(pixels, size, panel, 1 + size / 16), "")
                    << (image == &colour ? "on line" : "off line") << ", " << size << " px, on "
                    << std::hex << panel;
            }
        }
    }
}

TEST(ArtworkTest, SvgIsValidAndSquare) {
    QSvgRenderer renderer{QStringLiteral(SORVANE_ARTWORK_FILE)};
    ASSERT_TRUE(renderer.isValid());
    // The picture is rendered into square images, which a view box with unequal sides would not
    // fit without distortion or empty margins.
    EXPECT_EQ(renderer.viewBoxF().width(), renderer.viewBoxF().height());
    QFile file{QStringLiteral(SORVANE_ARTWORK_FILE)};
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Text would be drawn with whatever fonts the machine has, so the picture could differ from
    // one to the next.
    EXPECT_FALSE(file.readAll().contains("<text")) << "no text in the picture";
}

}  // namespace
}  // namespace sorvane::test

// SPDX-License-Identifier: MIT
// The icon renderer over the real artwork and small SVG fixtures, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "packaging/icon_render.h"

namespace sorvane {
namespace {

const QString kArtwork = QStringLiteral(SORVANE_ARTWORK_FILE);

// The colour at a point given on the artwork's own 64 unit grid.
QColor colourAt(const QImage& image, double x, double y) {
    const double scale = image.width() / 64.0;
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8 && std::abs(a.alpha() - b.alpha()) <= 8;
}

class IconRenderTest : public ::testing::Test {
protected:
    QString writeSvg(const QString& name, const QByteArray& content) {
        QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QTemporaryDir dir_;
};

// Every size the icon theme gets: the whole picture scaled to fill it, on a clear ground.
TEST_F(IconRenderTest, DrawsTheWholeArtworkAtEverySize) {
    const QColor screenBlue(0x1e, 0x88, 0xe5);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        QString error;
        const QImage image = renderIcon(kArtwork, size, error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(colourAt(image, 0.5, 0.5).alpha(), 0) << "the top left corner is clear";
        EXPECT_EQ(colourAt(image, 63.5, 0.5).alpha(), 0) << "the top right corner is clear";
        // Inside the screen, above the arrow, and in the screen's far corner.
        EXPECT_TRUE(near(colourAt(image, 30, 18), screenBlue)) << "the screen, near its top";
        EXPECT_TRUE(near(colourAt(image, 50, 38), screenBlue)) << "the screen, low on the right";
    }
}

// A picture that is not square is centred whole, not stretched or cut.
TEST_F(IconRenderTest, KeepsTheProportionsOfAWidePicture) {
    const QString wide = writeSvg(
        QStringLiteral("wide.svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
        R"(<rect width="40" height="20" fill="#ff0000"/></svg>)");
    QString error;
    const QImage image = renderIcon(wide, 32, error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.pixelColor(16, 2).alpha(), 0) << "a clear band above";
    EXPECT_EQ(image.pixelColor(16, 29).alpha(), 0) << "a clear band below";
    EXPECT_EQ(image.pixelColor(1, 16), QColor(Qt::red)) << "the picture reaches both sides";
    EXPECT_EQ(image.pixelColor(30, 16), QColor(Qt::red));
}

TEST_F(IconRenderTest, RefusesWhatItCannotDraw) {
    const struct {
        const char* what;
        QString path;
        int size;
    } cases[] = {
        {"a missing file", dir_.filePath(QStringLiteral("missing.svg")), 32},
        {"a file that is not SVG", writeSvg(QStringLiteral("bad.svg"), "not a picture"), 32},
        {"a size of 0", kArtwork, 0},
        {"a negative size", kArtwork, -16},
        {"a size past the largest", kArtwork, kMaxIconSize + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_TRUE(renderIcon(c.path, c.size, error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(IconRenderTest, WritesAPngOfItsSizeCreatingTheFolders) {
    const QString png = dir_.filePath(QStringLiteral("hicolor/48x48/apps/sorvane.png"));
    QString error;
    ASSERT_TRUE(writeIconPng(kArtwork, 48, png, error)) << error.toStdString();
    QImage written;
    ASSERT_TRUE(written.load(png, "PNG"));
    EXPECT_EQ(written.size(), QSize(48, 48));
    EXPECT_EQ(written.pixelColor(0, 0).alpha(), 0);
}

// A failed render leaves the icon from the last good build as it was, and says which file.
TEST_F(IconRenderTest, AFailureLeavesTheLastIconUntouched) {
    const QString png = dir_.filePath(QStringLiteral("sorvane.png"));
    QString error;
    ASSERT_TRUE(writeIconPng(kArtwork, 16, png, error));
    QFile before(png);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray good = before.readAll();
    before.close();

    const QString bad = writeSvg(QStringLiteral("bad.svg"), "<svg");
    EXPECT_FALSE(writeIconPng(bad, 16, png, error));
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
    QFile after(png);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), good);
}

// A file where a folder of the path belongs: fails for root too.
TEST_F(IconRenderTest, SaysWhenTheFolderCannotBeMade) {
    writeSvg(QStringLiteral("blocker"), "a file, not a folder");
    QString error;
    EXPECT_FALSE(
        writeIconPng(kArtwork, 16, dir_.filePath(QStringLiteral("blocker/apps/x.png")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("blocker"))) << error.toStdString();
}

}  // namespace
}  // namespace sorvane

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No display is needed, and none may be there (test discovery runs during the build).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

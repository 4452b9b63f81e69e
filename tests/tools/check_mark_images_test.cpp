/*
 * Checks the check-mark pictures by decoding encoded BMP bytes with Qt and comparing every pixel,
 * and checks that writing a folder yields the three expected files, with the intended differences
 * between the pictures.
 */
#include "setup/check_mark_images.h"

#include "platform/temp_dir.h"

#include <QImage>
#include <gtest/gtest.h>

namespace nb::setup {
namespace {

void expectSamePixels(const QImage& image, const Picture& picture)
{
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), picture.width);
    ASSERT_EQ(image.height(), picture.height);
    // The mask drops the alpha byte Qt puts in each pixel, leaving the 0xRRGGBB value that
    // picture.pixels stores row by row.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, picture.pixels[y * picture.width + x])
                << "at " << x << "," << y;
}

TEST(CheckMarkImages, EncodedPicturesReadBackPixelForPixel)
{
    // An odd width needs row padding and a lopsided picture shows a flipped row order.
    Picture odd(3, 2, 0x102030);
    odd.set(0, 0, 0xFF0000);
    odd.set(2, 1, 0x00FF00);
    // Each picture goes through encodeBmp and back through Qt's BMP reader.
    for (const Picture& picture : {tickedBox(), emptyBox(), cellBackground(), odd}) {
        const std::string bytes = encodeBmp(picture);
        const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                              static_cast<int>(bytes.size()), "BMP");
        expectSamePixels(image, picture);
    }
}

TEST(CheckMarkImages, FolderGetsATickedBoxAnEmptyBoxAndAPlainBackground)
{
    test::TempDir folder;
    writeCheckMarkImages(folder.path());
    expectSamePixels(QImage(QString::fromStdString(folder.file("Bitmap1.bmp"))), tickedBox());
    expectSamePixels(QImage(QString::fromStdString(folder.file("Bitmap2.bmp"))), emptyBox());
    expectSamePixels(QImage(QString::fromStdString(folder.file("Bitmap3.bmp"))), cellBackground());

    // The two boxes share their frame and differ by the tick inside it; the
    // background is one colour, the same as the boxes' surroundings.
    const Picture ticked = tickedBox();
    const Picture empty = emptyBox();
    const Picture background = cellBackground();
    int tickPixels = 0;
    for (std::size_t i = 0; i < ticked.pixels.size(); ++i) {
        // Counts the pixels where the tick changes the empty box; the same loop checks every
        // background pixel against the first.
        tickPixels += ticked.pixels[i] != empty.pixels[i];
        EXPECT_EQ(background.pixels[i], background.pixels[0]);
    }
    EXPECT_GT(tickPixels, 10);
    EXPECT_EQ(empty.pixels[0], background.pixels[0]);
    // Index 2*16+2 treats rows as 16 pixels and picks (2,2), on the frame; 8*16+8 picks (8,8),
    // inside it.
    EXPECT_NE(empty.pixels[2 * 16 + 2], background.pixels[0]) << "box frame";
    EXPECT_EQ(empty.pixels[8 * 16 + 8], background.pixels[0]) << "inside of the empty box";
}

} // namespace
} // namespace nb::setup

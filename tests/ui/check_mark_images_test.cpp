/*
 * Tests that CheckMarkImages loads bitmap files into its Ticked and Unticked slots and refuses
 * files it must not read. expectRefused holds the shared check: load must throw
 * std::runtime_error, the message must quote the path and contain the given reason, and no Ticked
 * image may be left loaded.
 */
#include "ui/check_mark_images.h"

#include "platform/hostile_file.h"
#include "platform/temp_dir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace nb::ui {
namespace {

using test::Hostile;

// Passes only when load throws std::runtime_error; any other exception type escapes the catch and
// fails the test.
void expectRefused(const std::string& path, const char* reason)
{
    CheckMarkImages images;
    try {
        images.load(path);
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Cannot open file \"" + path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
    EXPECT_TRUE(images.image(CheckMarkImages::Ticked).isNull());
}

class HostileCheckMarkTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileCheckMarkTest, IsRefusedNamingTheFile)
{
    test::TempDir dir;
    const std::string path = dir.file("Bitmap1.bmp");
    test::makeHostile(path, GetParam(), 1024 * 1024);
    const test::FifoWatchdog watchdog(path);
    // Oversized files must cite one reason text, and every other hostile kind must cite the other.
    expectRefused(path, GetParam() == Hostile::Oversized ? "的上限" : "不是一般檔案");
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileCheckMarkTest,
                         ::testing::Values(Hostile::Fifo, Hostile::DevZeroLink, Hostile::Oversized,
                                           Hostile::Directory),
                         [](const auto& info) { return std::string(test::nameOf(info.param)); });

// One 13×13 bitmap fills the Ticked slot and leaves Unticked null. A 1025-pixel-wide image is then
// refused by its pixel width rather than its file size, and a file never written is refused as
// well.
TEST(CheckMarkImagesTest, LoadsPicturesInOrderAndRefusesAGiantOne)
{
    test::TempDir dir;
    QImage(13, 13, QImage::Format_RGB32).save(QString::fromStdString(dir.file("Bitmap1.bmp")));
    CheckMarkImages images;
    images.load(dir.file("Bitmap1.bmp"));
    EXPECT_EQ(images.image(CheckMarkImages::Ticked).size(), QSize(13, 13));
    EXPECT_TRUE(images.image(CheckMarkImages::Unticked).isNull());

    // A few kilobytes on disk, far too wide for a mark cell.
    QImage wide(1025, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    wide.save(QString::fromStdString(dir.file("Bitmap2.bmp")));
    expectRefused(dir.file("Bitmap2.bmp"), "larger than 1024 pixels");
    expectRefused(dir.file("Bitmap3.bmp"), "");
}

} // namespace
} // namespace nb::ui

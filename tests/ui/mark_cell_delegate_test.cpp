/*
 * Tests MarkCellDelegate's origin arithmetic and its painting of the tick mark cell. The painting
 * tests write three solid-colour 6×6 bitmaps into a temporary folder, load them into
 * CheckMarkImages, and paint a single-cell model onto a 38×20 white canvas. Sampled pixel colours
 * then show which picture, padlock or text the delegate drew.
 */
#include "ui/mark_cell_delegate.h"

#include "ui/check_mark_images.h"
#include "ui/dataset_table_model.h"
#include "platform/temp_dir.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <filesystem>

using nb::ui::CheckMarkImages;
using nb::ui::MarkCellDelegate;

namespace {

struct OriginCase {
    QRect cell;
    QSize ticked;
    QPoint origin;
};

// The origin is the cell's top left plus half the size difference, truncated. For the first case,
// (38−13)/2=12 gives x 112 and (20−13)/2=3 gives y 23.
TEST(MarkCellDelegateTest, CentresByTheTickedPictureTruncatingTowardZero)
{
    const OriginCase cases[] = {
        {QRect(100, 20, 38, 20), QSize(13, 13), QPoint(112, 23)},
        {QRect(100, 20, 10, 20), QSize(13, 13), QPoint(99, 23)}, // (10 - 13) / 2 = -1, not -2
        {QRect(0, 0, 13, 13), QSize(13, 13), QPoint(0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkCellDelegate::markOrigin(c.cell, c.ticked), c.origin) << c.cell.width();
}

// Paints one mark cell of the given text with pictures in plain colours:
// ticked red, unticked green, background blue.
class MarkPaintingTest : public ::testing::Test {
protected:
    // Files are loaded by bare name, so the working directory moves to the temp folder for the
    // loop and is restored afterwards.
    void loadPictures()
    {
        const std::string previous = std::filesystem::current_path().string();
        std::filesystem::current_path(folder.path());
        for (auto [name, colour] : {std::pair{"Bitmap1.bmp", Qt::red}, {"Bitmap2.bmp", Qt::green}, {"Bitmap3.bmp", Qt::blue}}) {
            QImage picture(6, 6, QImage::Format_RGB32);
            picture.fill(colour);
            picture.save(QString::fromLatin1(name));
            images.load(name);
        }
        std::filesystem::current_path(previous);
    }

    QImage paint(const QString& text, bool locked = false)
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), text);
        // Carries the row lock through the model role the delegate reads.
        model.setData(model.index(0, 0), locked, nb::ui::DataSetTableModel::RowLockedRole);
        QImage canvas(38, 20, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 38, 20);
        MarkCellDelegate(images).paint(&painter, option, model.index(0, 0));
        return canvas;
    }

    nb::test::TempDir folder;
    CheckMarkImages images;
};

TEST_F(MarkPaintingTest, OnlyTheWholeTextTIsPaintedTicked)
{
    loadPictures();
    const struct {
        const char* text;
        QColor centre;
    } cases[] = {{"T", Qt::red}, {"F", Qt::green}, {"", Qt::green}, {"T  ", Qt::green}, {"t", Qt::green}};
    for (const auto& c : cases) {
        const QImage cell = paint(QString::fromLatin1(c.text));
        // A 6×6 picture centred in 38×20 starts at (16,7) and covers x 16–21, y 7–12, so (19,10)
        // lies inside it.
        EXPECT_EQ(cell.pixelColor(19, 10), c.centre) << '"' << c.text << '"';
        // (1,1) lies outside the picture, so only the background can colour it.
        EXPECT_EQ(cell.pixelColor(1, 1), QColor(Qt::blue)) << "the background covers the whole cell";
    }
}

TEST_F(MarkPaintingTest, ALockedRowShowsAPadlockInPlaceOfEitherMark)
{
    loadPictures();
    // For either mark, no pixel anywhere may be red or green, and at least one must be the padlock
    // colour.
    for (const char* text : {"T", "F"}) {
        const QImage cell = paint(QString::fromLatin1(text), true);
        int lock = 0;
        for (int x = 0; x < cell.width(); ++x)
            for (int y = 0; y < cell.height(); ++y) {
                const QColor colour = cell.pixelColor(x, y);
                EXPECT_TRUE(colour != QColor(Qt::red) && colour != QColor(Qt::green)) << text << " at " << x << "," << y;
                lock += colour == MarkCellDelegate::kLockColour;
            }
        EXPECT_GT(lock, 0) << text;
        EXPECT_EQ(cell.pixelColor(1, 1), QColor(Qt::blue));
    }
}

TEST_F(MarkPaintingTest, WithoutPicturesTheCellKeepsItsText)
{
    // No pictures are loaded here, so any non-white pixel must come from the delegate drawing
    // something else, such as the text.
    const QImage cell = paint(QStringLiteral("T"));
    bool anyInk = false;
    for (int x = 0; x < cell.width(); ++x)
        for (int y = 0; y < cell.height(); ++y)
            anyInk = anyInk || cell.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(anyInk);
}

} // namespace

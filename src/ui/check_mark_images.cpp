#include "ui/check_mark_images.h"

#include "platform/bounded_file.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <stdexcept>

namespace nb::ui {

namespace {

// A mark picture is a few hundred bytes; these bounds keep a wrong file
// from filling memory, before and after decoding.
constexpr std::size_t MaxPictureBytes = 1024 * 1024;
constexpr int MaxPictureSide = 1024;

// Whether a BMP file is shorter than its header says. The reader fills the
// missing rows without a word, and a ticked mark could then look unticked.
bool bitmapCutShort(const std::string& bytes)
{
    if (bytes.size() < 6 || bytes.compare(0, 2, "BM") != 0)
        return false;
    std::uint32_t declared = 0;
    for (int i = 5; i >= 2; --i)
        declared = declared << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return declared > bytes.size();
}

QImage readPicture(const std::string& fileName)
{
    const std::string cannotOpen = "Cannot open file \"" + fileName + "\"";
    std::optional<std::string> bytes;
    try {
        bytes = readBoundedFile(fileName, MaxPictureBytes);
    } catch (const FileReadError& e) {
        throw std::runtime_error(cannotOpen + ": " + e.what());
    }
    if (!bytes)
        throw std::runtime_error(cannotOpen);
    if (bitmapCutShort(*bytes))
        throw std::runtime_error(cannotOpen + ": the picture is cut short");

    QByteArray data = QByteArray::fromStdString(*bytes);
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.width() > MaxPictureSide || size.height() > MaxPictureSide)
        throw std::runtime_error(cannotOpen + ": the picture is larger than " + std::to_string(MaxPictureSide)
                                 + " pixels a side");
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(cannotOpen);
    return image;
}

} // namespace

void CheckMarkImages::load(const std::string& fileName)
{
    if (loaded_ >= images_.size())
        throw std::logic_error("Only three check-mark images are kept");
    QImage image = readPicture(fileName);
    images_[loaded_++] = std::move(image);
}

void CheckMarkImages::clear()
{
    images_ = {};
    loaded_ = 0;
}

} // namespace nb::ui

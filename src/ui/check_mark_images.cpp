#include "ui/check_mark_images.h"

#include <stdexcept>

namespace nb::ui {

void CheckMarkImages::load(const std::string& fileName)
{
    if (loaded_ >= images_.size())
        throw std::logic_error("Only three check-mark images are kept");
    QImage image;
    if (!image.load(QString::fromStdString(fileName)))
        throw std::runtime_error("Cannot open file \"" + fileName + "\"");
    images_[loaded_++] = std::move(image);
}

void CheckMarkImages::clear()
{
    images_ = {};
    loaded_ = 0;
}

} // namespace nb::ui
